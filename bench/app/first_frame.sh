#!/usr/bin/env bash
# The window's first frame against the command line's export of the same
# 6000 x 4000 BMP, in one run: Enter in the file dialog to the picture on
# screen (real program, Xvfb + openbox, XTest input, screen polled), and
# `visage-cli export` of the file as a whole process (read, decode, five files).
#
#   bench/app/first_frame.sh [BUILD_DIR] [RUNS]
# VISAGE_TRACE=1 in the environment adds the window's own marks to each run.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
runs=${2:-5}
cmake --build "$build" --target visage visage-cli bench_make_source >/dev/null
work=$(mktemp -d /tmp/visage-first-frame.XXXXXX)
trap 'rm -rf "$work"' EXIT
source="$work/6000x4000.bmp"
"$build/bench/export/bench_make_source" 6000 4000 24 "$source"

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores"
# The command line: the same file, each run a fresh process into a fresh folder.
cli_ms=()
for run in $(seq 0 "$runs"); do
  out="$work/cli$run"
  start=$(date +%s%N)
  "$build/cli/visage-cli" export "$source" --number 1 --out "$out" >/dev/null
  end=$(date +%s%N)
  # The first run warms the page cache and is not counted.
  [ "$run" -gt 0 ] && cli_ms+=("$(((end - start) / 1000))")
  rm -rf "$out"
done
cli_median=$(printf '%s\n' "${cli_ms[@]}" | sort -n | sed -n "$(((${#cli_ms[@]} + 1) / 2))p")
echo "visage-cli export: median $((cli_median / 1000)).$(((cli_median % 1000) / 100)) ms" \
  "(runs: $(printf '%s ' "${cli_ms[@]}")us)"

window=$(QT_QPA_PLATFORM=xcb "$root/tests/e2e/x_session.sh" /usr/bin/python3 \
  "$root/bench/app/first_frame.py" "$build/app/visage" "$source" "$runs" | tee /dev/stderr |
  sed -n 's/^window: median \([0-9.]*\) ms.*/\1/p')
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
awk -v w="$window" -v c="$cli_median" \
  'BEGIN { printf "window / command line: %.2f (aim: at most 2)\n", w * 1000 / c }'
