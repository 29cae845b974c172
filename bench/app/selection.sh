#!/usr/bin/env bash
# The window's selection path (check, decode, source image, first crop-view
# frame) for 24- and 32-bit sources of three sizes.
#
#   bench/app/selection.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
runs=${2:-7}
cmake --build "$build" --target bench_selection bench_make_source >/dev/null
work=$(mktemp -d /tmp/visage-selection.XXXXXX)
trap 'rm -rf "$work"' EXIT
sources=()
for size in "600 800" "2000 3000" "6000 4000"; do
  read -r w h <<<"$size"
  for bits in 24 32; do
    sources+=("$work/${w}x${h}_$bits.bmp")
    "$build/bench/export/bench_make_source" "$w" "$h" "$bits" "${sources[-1]}"
  done
done
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores"
"$build/bench/app/bench_selection" --runs "$runs" "${sources[@]}"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
