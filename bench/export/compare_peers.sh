#!/usr/bin/env bash
# Times one portrait (five files) made by visage-cli as a whole process against
# the same five outputs made with ImageMagick (Lanczos resizes) and the libvips
# command line, on the same sources and placements. The tools take turns run by
# run, so a load that comes and goes meets all of them alike; visage-cli is
# also timed in a loop of its own runs, and against its own start-up
# (`--version`, or `--help` where there is none), and once more with its file
# syncs turned into no-ops (libeatmydata), which shows what durable writes
# cost on this disk. Then the batch rate on one core and on all cores.
#
#   bench/export/compare_peers.sh [BUILD_DIR] [RUNS]
#
# PEERS="magick" leaves libvips out (its command line starts forty processes a
# portrait and takes long on big sources).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
runs=${2:-5}
peers=${PEERS:-magick vips}
"$root/tools/install-deps" imagemagick libvips-tools eatmydata
cmake --build "$build" --target visage-cli bench_make_source bench_dump_masks >/dev/null

cli=$build/cli/visage-cli
# ImageMagick's own binaries by their full paths: a wrapper may stand first on PATH.
magick=/usr/bin/convert
identify=/usr/bin/identify
[ -x /usr/bin/magick ] && magick=/usr/bin/magick && identify="/usr/bin/magick identify"
work=$(mktemp -d /tmp/visage-peers.XXXXXX)
trap 'rm -rf "$work"' EXIT
"$build/bench/export/bench_dump_masks" "$work"

views=("480 480" "422 600" "408 240" "288 246" "288 288")
outs=("256 256" "512 1024" "256 128" "128 128" "64 64")
divs=(2 1 2 3 6)

now() { date +%s%N; }
median() { sort -n | awk '{a[NR]=$1} END {m=(NR%2)?a[(NR+1)/2]:(a[NR/2]+a[NR/2+1])/2; printf "%.1f", m/1e6}'; }

# Placement of kind i for a W x H source: the picture a little larger than the
# frame's width, centred horizontally, its top a little above the frame.
placement() {
  local w=$1 h=$2 i=$3; read -r vw vh <<<"${views[$i]}"
  awk -v w="$w" -v h="$h" -v vw="$vw" -v vh="$vh" 'BEGIN {
    s = vw * 1.25 / w; sw = int(w * s); sh = int(h * s);
    printf "%d %d %.6f %d %d\n", -int((sw - vw) / 2), -int(vh / 10), s, sw, sh }'
}

# Placements of the five kinds for the current W x H, worked out once per
# source so that no timed run pays for the arithmetic: P_X, P_Y, P_S (scale),
# P_SW, P_SH (drawn size), P_HS, P_VS (vips scale factors).
plan_placements() {
  P_X=(); P_Y=(); P_S=(); P_SW=(); P_SH=(); P_HS=(); P_VS=()
  local i x y s sw sh
  for i in 0 1 2 3 4; do
    read -r x y s sw sh <<<"$(placement "$W" "$H" $i)"
    P_X+=("$x"); P_Y+=("$y"); P_S+=("$s"); P_SW+=("$sw"); P_SH+=("$sh")
    P_HS+=("$(awk -v a="$sw" -v w="$W" 'BEGIN{print a/w}')")
    P_VS+=("$(awk -v a="$sh" -v h="$H" 'BEGIN{print a/h}')")
  done
}

run_visage() {  # SRC OUT
  local args=() i
  for i in 0 1 2 3 4; do args+=(--place "$((32 + i)):${P_X[i]},${P_Y[i]},${P_S[i]}"); done
  "$cli" export "$1" --number 1 --out "$2" "${args[@]}" >/dev/null
}

run_magick() {  # SRC OUT
  local args=() i vw vh ow oh rw rh
  for i in 0 1 2 3 4; do
    read -r vw vh <<<"${views[$i]}"; read -r ow oh <<<"${outs[$i]}"
    rw=$((vw / divs[i])); rh=$((vh / divs[i]))
    args+=('(' -clone 0 -alpha off -filter Lanczos -resize "${P_SW[i]}x${P_SH[i]}!" -background black
           -gravity NorthWest -extent "${vw}x${vh}$(printf '%+d%+d' $((-P_X[i])) $((-P_Y[i])))"
           -resize "${rw}x${rh}!" -extent "${ow}x${oh}" "$work/mask_$((32 + i)).ppm" -alpha off
           -compose CopyOpacity -composite -write "$2/$((32 + i)).bmp" +delete ')')
  done
  "$magick" "$1" "${args[@]}" null:
}

run_vips() {  # SRC OUT
  local i vw vh ow oh t="$2/t"
  vips copy "$1" "$t-src.v"
  vips extract_band "$t-src.v" "$t-rgb.v" 0 --n 3
  for i in 0 1 2 3 4; do
    read -r vw vh <<<"${views[$i]}"; read -r ow oh <<<"${outs[$i]}"
    vips resize "$t-rgb.v" "$t-1.v" "${P_HS[i]}" --vscale "${P_VS[i]}"
    vips embed "$t-1.v" "$t-2.v" --extend black -- "${P_X[i]}" "${P_Y[i]}" "$vw" "$vh"
    vips resize "$t-2.v" "$t-3.v" "${VIPS_REDUCE[i]}"
    vips embed "$t-3.v" "$t-4.v" 0 0 "$ow" "$oh" --extend black
    vips extract_band "$work/mask_$((32 + i)).ppm" "$t-m.v" 0
    vips bandjoin "$t-4.v $t-m.v" "$t-5.v"
    vips magicksave "$t-5.v" "$2/$((32 + i)).bmp"
  done
  rm -f "$t"-*.v
}
VIPS_REDUCE=(0.5 1 0.5 0.333333333 0.166666667)

count_outputs() {  # OUT: how many of the five have the canvas sizes
  local ok=0 i ow oh
  for f in "$1"/*.bmp; do
    [ -e "$f" ] || continue
    dims=$($identify -format '%w %h' "$f" 2>/dev/null || true)
    for i in 0 1 2 3 4; do [ "$dims" = "${outs[$i]}" ] && ok=$((ok + 1)) && break; done
  done
  echo "$ok"
}

startup=(--version)
"$cli" --version >/dev/null 2>&1 || startup=(--help)
run_startup() { "$cli" "${startup[@]}" >/dev/null; }

# The export with fsync and its kin as no-ops: not a way to run, a measure of
# what the syncs cost.
nosync_lib=$(dpkg -L libeatmydata1 2>/dev/null | grep -m1 '/libeatmydata\.so$' || true)
run_nosync() { LD_PRELOAD=$nosync_lib run_visage "$@"; }

time_runs() {  # TOOL SRC: one run's nanoseconds
  local out=$work/out_$1 t0 t1
  rm -rf "$out"; mkdir -p "$out"
  t0=$(now); "run_$1" "$2" "$out"; t1=$(now)
  echo $((t1 - t0))
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores; ImageMagick: $magick"
nosync=nosync
[ -n "$nosync_lib" ] || nosync=
printf '%-10s %-4s %10s %10s %10s %10s %10s %10s %9s %9s %9s %9s\n' source bits visage_ms alone_ms \
  nosync_ms start_ms magick_ms vips_ms magick/x vips/x x/start nosync/start
for size in "600 800" "2000 3000" "6000 4000"; do
  read -r W H <<<"$size"
  for bits in 24 32; do
    src=$work/src_${W}x${H}_$bits.bmp
    "$build/bench/export/bench_make_source" "$W" "$H" "$bits" "$src"
    plan_placements
    declare -A times=()
    for ((r = 0; r < runs; r++)); do
      for tool in visage $peers startup $nosync; do
        times[$tool]+="$(time_runs "$tool" "$src") "
      done
    done
    for ((r = 0; r < runs; r++)); do times[alone]+="$(time_runs visage "$src") "; done
    for tool in visage $peers; do
      n=$(count_outputs "$work/out_$tool")
      [ "$n" -eq 5 ] || { echo "$tool made $n of 5 portrait files for $src" >&2; exit 1; }
    done
    declare -A med=()
    for tool in visage alone nosync startup magick vips; do
      med[$tool]=-
      [ -n "${times[$tool]:-}" ] && med[$tool]=$(printf '%s\n' ${times[$tool]} | median)
    done
    ratio() { [ "$1" = - ] && echo - || awk -v a="$1" -v b="$2" 'BEGIN{printf "%.1f", a/b}'; }
    printf '%-10s %-4s %10s %10s %10s %10s %10s %10s %9s %9s %9s %9s\n' "${W}x${H}" "$bits" \
      "${med[visage]}" "${med[alone]}" "${med[nosync]}" "${med[startup]}" "${med[magick]}" \
      "${med[vips]}" "$(ratio "${med[magick]}" "${med[visage]}")" \
      "$(ratio "${med[vips]}" "${med[visage]}")" "$(ratio "${med[visage]}" "${med[startup]}")" \
      "$(ratio "${med[nosync]}" "${med[startup]}")"
    unset med times
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

# Batch: portraits per second on one core (one job, pinned to one CPU) and on
# all cores (one job per core), each the median of three runs.
batch_rate() {  # W H PORTRAITS
  local W=$1 H=$2 portraits=$3 n i x y s sw sh line
  "$build/bench/export/bench_make_source" "$W" "$H" 24 "$work/batch.bmp"
  local manifest=$work/batch.tsv; : >"$manifest"
  for ((n = 1; n <= portraits; n++)); do
    line="batch.bmp	$n"
    for i in 0 1 2 3 4; do read -r x y s sw sh <<<"$(placement "$W" "$H" $i)"; line+="	$x,$y,$s"; done
    echo "$line" >>"$manifest"
  done
  local cores one all t0 t1 r
  cores=$(nproc)
  for mode in one all; do
    local rates=()
    for r in 1 2 3; do
      rm -rf "$work/batch_out"
      t0=$(now)
      if [ $mode = one ]; then
        taskset -c 0 "$cli" batch "$manifest" --out "$work/batch_out" --jobs 1 >/dev/null 2>&1
      else
        "$cli" batch "$manifest" --out "$work/batch_out" --jobs "$cores" >/dev/null 2>&1
      fi
      t1=$(now)
      rates+=("$(awk -v n="$portraits" -v ns=$((t1 - t0)) 'BEGIN { printf "%.2f", n / (ns / 1e9) }')")
    done
    printf -v "$mode" '%s' "$(printf '%s\n' "${rates[@]}" | sort -n | sed -n 2p)"
  done
  awk -v w="$W" -v h="$H" -v one="$one" -v all="$all" -v c="$cores" 'BEGIN {
    printf "batch %dx%d: %.1f portraits/s on 1 core, %.1f on %d cores (%.2fx)\n", w, h, one, all, c, all / one }'
}
batch_rate 2000 3000 24
batch_rate 600 800 48
