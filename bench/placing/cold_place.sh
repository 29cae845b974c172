#!/usr/bin/env bash
# A cold `visage-cli place` of a 600 x 800 photo against a plain
# `visage-cli export` of it, each a fresh process, interleaved; then the face
# proposal alone after the model is ready, as task-clock under perf stat, at
# 600 x 800 and 6000 x 4000. Prints the machine's load first: read the
# figures with it.
#   bench/placing/cold_place.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-15}
cli=$build/cli/visage-cli
source_tool=$build/bench/placing/bench_face_source
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "load: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
"$source_tool" 600 800 "$work/face.bmp"

now_ms() { date +%s%N | awk '{printf "%.2f", $1 / 1e6}'; }
time_ms() {
  local start end
  start=$(now_ms)
  "$@" >/dev/null 2>&1
  end=$(now_ms)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f\n", b - a }'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# The first use of all: the native copy of the model is made in an empty cache.
export XDG_CACHE_HOME=$work/cache
echo "first place (makes the cache): $(time_ms "$cli" place "$work/face.bmp") ms"

: >"$work/export.ms"
: >"$work/place.ms"
for ((i = 0; i < runs; i++)); do
  time_ms "$cli" export "$work/face.bmp" --out "$work/out" >>"$work/export.ms"
  time_ms "$cli" place "$work/face.bmp" >>"$work/place.ms"
done
export_ms=$(median <"$work/export.ms")
place_ms=$(median <"$work/place.ms")
echo "export: median $export_ms ms; place: median $place_ms ms;" \
  "ratio $(awk -v p="$place_ms" -v e="$export_ms" 'BEGIN { printf "%.2f", p / e }') ($runs runs each)"

# Proposals after the model is ready: task-clock of N proposals minus none.
task_clock() {
  perf stat -x, -e task-clock "$source_tool" "$1" "$2" - "$3" 2>&1 >/dev/null |
    awk -F, '/task-clock/ { print $1 }'
}
for size in "600 800" "6000 4000"; do
  set -- $size
  n=20
  none=$(task_clock "$1" "$2" 0)
  many=$(task_clock "$1" "$2" $n)
  echo "proposal ${1}x${2}: $(awk -v a="$none" -v b="$many" -v n=$n \
    'BEGIN { printf "%.1f", (b - a) / n }') ms task-clock each ($n proposals; load $(cut -d' ' -f1 /proc/loadavg))"
done
