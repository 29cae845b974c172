#!/usr/bin/env bash
# A folder of 100 photos of 2000 x 3000 (bench_folder's, made once) from
# Enter in the window's folder dialog to the list's last row (real program,
# Xvfb + openbox, XTest input), after bench_folder's own run of the same rows
# without the window (its CPU time is what a loaded machine does not change).
#
#   bench/app/folder_review.sh [BUILD_DIR] [FOLDER]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
folder=${2:-/tmp/visage-folder-bench}
cmake --build "$build" --target visage bench_folder >/dev/null
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores"
"$build/bench/folder/bench_folder" "$folder"
QT_QPA_PLATFORM=xcb "$root/tests/e2e/x_session.sh" /usr/bin/python3 \
  "$root/bench/app/folder_review.py" "$build/app/visage" "$folder"
