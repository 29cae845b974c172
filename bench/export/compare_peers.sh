#!/usr/bin/env bash
# Times one portrait (five files) made by visage-cli as a whole process against
# the same five outputs made with ImageMagick (convert) and the libvips command
# line, on the same sources and placements; then the batch rate on all cores.
#
#   bench/export/compare_peers.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
runs=${2:-5}
"$root/tools/install-deps" imagemagick libvips-tools
cmake --build "$build" --target visage-cli bench_make_source bench_dump_masks >/dev/null

cli=$build/cli/visage-cli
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
    args+=('(' -clone 0 -alpha off -resize "${P_SW[i]}x${P_SH[i]}!" -background black
           -gravity NorthWest -extent "${vw}x${vh}$(printf '%+d%+d' $((-P_X[i])) $((-P_Y[i])))"
           -resize "${rw}x${rh}!" -extent "${ow}x${oh}" "$work/mask_$((32 + i)).ppm" -alpha off
           -compose CopyOpacity -composite -write "$2/$((32 + i)).bmp" +delete ')')
  done
  convert "$1" "${args[@]}" null:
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
    dims=$(identify -format '%w %h' "$f" 2>/dev/null || true)
    for i in 0 1 2 3 4; do [ "$dims" = "${outs[$i]}" ] && ok=$((ok + 1)) && break; done
  done
  echo "$ok"
}

printf '%-14s %-4s %12s %12s %12s %10s %10s\n' source bits visage_ms magick_ms vips_ms magick/x vips/x
for size in "600 800" "2000 3000" "6000 4000"; do
  read -r W H <<<"$size"
  for bits in 24 32; do
    src=$work/src_${W}x${H}_$bits.bmp
    "$build/bench/export/bench_make_source" "$W" "$H" "$bits" "$src"
    plan_placements
    declare -A med=()
    for tool in visage magick vips; do
      out=$work/out_$tool; times=()
      for ((r = 0; r < runs; r++)); do
        rm -rf "$out"; mkdir -p "$out"
        t0=$(now); "run_$tool" "$src" "$out"; t1=$(now)
        times+=($((t1 - t0)))
      done
      n=$(count_outputs "$out")
      [ "$n" -eq 5 ] || { echo "$tool made $n of 5 portrait files for $src" >&2; exit 1; }
      med[$tool]=$(printf '%s\n' "${times[@]}" | median)
    done
    printf '%-14s %-4s %12s %12s %12s %10.1f %10.1f\n' "${W}x${H}" "$bits" "${med[visage]}" \
      "${med[magick]}" "${med[vips]}" "$(awk -v a="${med[magick]}" -v b="${med[visage]}" 'BEGIN{print a/b}')" \
      "$(awk -v a="${med[vips]}" -v b="${med[visage]}" 'BEGIN{print a/b}')"
    unset med
  done
done

# Batch: portraits per second on all cores, 2000 x 3000 sources.
W=2000; H=3000; portraits=24
"$build/bench/export/bench_make_source" $W $H 24 "$work/batch.bmp"
manifest=$work/batch.tsv; : >"$manifest"
for ((n = 1; n <= portraits; n++)); do
  line="batch.bmp	$n"
  for i in 0 1 2 3 4; do read -r x y s sw sh <<<"$(placement $W $H $i)"; line+="	$x,$y,$s"; done
  echo "$line" >>"$manifest"
done
t0=$(now); "$cli" batch "$manifest" --out "$work/batch_out" 2>/dev/null >/dev/null; t1=$(now)
awk -v n=$portraits -v ns=$((t1 - t0)) -v c="$(nproc)" \
  'BEGIN { printf "batch: %d portraits of 2000x3000 in %.2f s on %d cores = %.1f portraits/s\n", n, ns/1e9, c, n/(ns/1e9) }'
