#!/usr/bin/env bash
# Builds the Debian package from a configured and built folder, unpacks it
# with dpkg -x and runs the unpacked programs, away from the build folder:
#   check_deb.sh BUILD_DIR VERSION SCRATCH_DIR
set -euo pipefail
build=$1 version=$2 scratch=$3

fail() {
  echo "check_deb: $*" >&2
  exit 1
}

# Width and height of a PNG, from its IHDR chunk.
png_size() {
  local hex
  hex=$(od -An -tx1 -j16 -N8 "$1" | tr -d ' \n')
  echo "$((16#${hex:0:8}))x$((16#${hex:8:8}))"
}

# A 40 x 30 24-bit BMP whose colour changes along x, written byte by byte.
make_source() {
  local le32 row="" x
  le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)); }
  for ((x = 0; x < 40; x++)); do row+=$(printf '\\x%02x\\x40\\xc8' $((x * 6))); done
  {
    printf "BM$(le32 3654)\\0\\0\\0\\0$(le32 54)$(le32 40)$(le32 40)$(le32 30)\\x01\\0\\x18\\0"
    printf "$(le32 0)$(le32 3600)$(le32 2835)$(le32 2835)$(le32 0)$(le32 0)"
    for ((y = 0; y < 30; y++)); do printf "$row"; done
  } >"$1"
  [ "$(stat -c %s "$1")" -eq 3654 ] || fail "made a source of the wrong size"
}

rm -rf "$scratch"
mkdir -p "$scratch"
if ! (cd "$build" && cpack -B "$scratch/cpack" >"$scratch/cpack.log" 2>&1); then
  cat "$scratch/cpack.log" >&2
  fail "cpack failed in $build"
fi
deb=$scratch/cpack/visage_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "cpack wrote no $deb"

field() { dpkg-deb -f "$deb" "$1"; }
depends=$(field Depends)
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes, installed $(field Installed-Size) KiB"
echo "Depends: $depends"
echo "Recommends: $(field Recommends)"
[ "$(field Version)" = "$version" ] || fail "package version $(field Version), not $version"
[ "$(field Section)" = graphics ] || fail "section $(field Section), not graphics"
for lib in libqt6widgets6 libpng16-16 libwebp7 libheif1 libstdc++6 libfreetype6 libfontconfig1; do
  [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib, so dpkg-shlibdeps did not run: $depends"
done
[[ $depends == *"fonts-noto-cjk | fonts-wqy-microhei"* ]] ||
  fail "Depends lacks the contact sheet's CJK font: $depends"
# OpenCV is used through its header-only SIMD types: loading its libraries
# would cost every start of either program about ten milliseconds.
[[ $depends != *libopencv* ]] || fail "Depends names an OpenCV library: $depends"
# BLAS is loaded when the CNN face detector first runs, not at every start.
[[ $depends != *blas* ]] || fail "Depends names a BLAS library: $depends"
[[ $(field Recommends) == *libopenblas0* ]] || fail "Recommends lacks libopenblas0"

root=$scratch/root
dpkg -x "$deb" "$root"
for file in usr/bin/visage usr/bin/visage-cli \
  usr/share/applications/visage.desktop usr/share/metainfo/io.github.visage.metainfo.xml \
  usr/share/man/man1/visage.1.gz usr/share/man/man1/visage-cli.1.gz \
  usr/share/doc/visage/copyright usr/share/doc/visage/changelog.gz \
  usr/share/visage/mmod_human_face_detector.dat usr/libexec/visage/visage-prepare-models; do
  [ -f "$root/$file" ] || fail "the package lacks /$file"
done
for size in 32 48 64 96 128; do
  icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/visage.png
  [ -f "$icon" ] || fail "the package lacks the ${size}x${size} icon"
  [ "$(png_size "$icon")" = "${size}x${size}" ] || fail "$icon is $(png_size "$icon")"
done
for program in visage visage-cli; do
  file "$root/usr/bin/$program" | grep -q ', stripped' || fail "$program is not stripped"
  zcat "$root/usr/share/man/man1/$program.1.gz" | head -1 | grep -qF "Visage $version" ||
    fail "the manual page of $program does not name version $version"
done
zcat "$root/usr/share/doc/visage/changelog.gz" | head -1 | grep -qF "visage ($version)" ||
  fail "the changelog's newest entry is not version $version"
# The licence, as the copyright file (machine-readable) and the metainfo state it.
copyright=$root/usr/share/doc/visage/copyright
head -1 "$copyright" | grep -qF "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ||
  fail "the copyright file is not in the machine-readable format"
grep -A2 -x "Files: \*" "$copyright" | grep -qx "License: MIT" || fail "the copyright file does not license Files: * as MIT"
grep -qx "License: MIT" "$copyright" && grep -qx "License: BSL-1.0" "$copyright" ||
  fail "the copyright file lacks the full texts of MIT and of dlib's BSL-1.0"
grep -A2 -x "Files: mmod_human_face_detector.dat" "$copyright" | grep -qx "License: CC0-1.0" ||
  fail "the copyright file does not name the CNN face detector's licence"
grep -qF "<project_license>MIT</project_license>" "$root/usr/share/metainfo/io.github.visage.metainfo.xml" ||
  fail "the metainfo does not name the project's licence"
# The file manager offers "Open with Visage" for every format the window reads,
# and hands it the file.
desktop=$root/usr/share/applications/visage.desktop
grep -qx 'Exec=visage %f' "$desktop" || fail "the desktop entry does not run 'visage %f': $(grep ^Exec= "$desktop")"
mimes=$(sed -n 's/^MimeType=//p' "$desktop")
for mime in image/bmp image/png image/jpeg image/webp image/heic image/avif; do
  [[ ";$mimes" == *";$mime;"* ]] || fail "the desktop entry's MimeType lacks $mime: '$mimes'"
done
# The metainfo, the desktop entry it launches and the icon, as installed.
appstreamcli validate-tree --no-net --pedantic "$root" >"$scratch/validate-tree.log" 2>&1 ||
  fail "appstreamcli validate-tree refused the unpacked files: $(cat "$scratch/validate-tree.log")"
grep -qF "<release version=\"$version\"" "$root/usr/share/metainfo/io.github.visage.metainfo.xml" ||
  fail "the metainfo has no release $version"

# The face models are prepared at installation, again when libdlib-data
# changes the landmark model, and removed with the package.
control=$scratch/control
dpkg-deb -e "$deb" "$control"
for script in postinst postrm; do
  [ -x "$control/$script" ] || fail "the package has no executable $script"
  sh -n "$control/$script" || fail "$script is not a valid shell script"
done
model=/usr/share/dlib/shape_predictor_68_face_landmarks.dat
grep -qx "interest-noawait $model" "$control/triggers" ||
  fail "the package does not watch $model: $(cat "$control/triggers" 2>/dev/null)"
grep -qF '"/usr/libexec/visage/visage-prepare-models" "'"$model"'" "$folder"' "$control/postinst" ||
  fail "postinst does not prepare the models"

# The unpacked programs, run from a folder of their own without a display.
work=$scratch/work
mkdir -p "$work"
cd "$work"
notice="Copyright 2026 The Visage developers. License: MIT (SPDX-License-Identifier: MIT)."
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/visage" --version)
[ "$out" = "visage $version"$'\n'"$notice" ] || fail "visage --version printed '$out'"
out=$("$root/usr/bin/visage-cli" --version)
[ "$out" = "visage-cli $version"$'\n'"$notice" ] || fail "visage-cli --version printed '$out'"
make_source source.bmp
"$root/usr/bin/visage-cli" export source.bmp --number 7 --place 33:-5,4,1.5 >export.log ||
  fail "the unpacked visage-cli export failed: $(cat export.log)"
for kind in 32 33 34 35 36; do
  made=BMPOUT/000${kind}_00007.bmp
  [ -f "$made" ] || fail "export wrote no $made under the folder it ran in"
  [ "$(head -c 2 "$made")" = BM ] || fail "$made is not a BMP"
done
[ "$(find BMPOUT -type f | wc -l)" -eq 5 ] || fail "BMPOUT holds more than the five files"
echo "unpacked visage-cli exported the five files into $work/BMPOUT"

# A picture without a face sends the search on to the CNN detector: the
# unpacked program reads the one the package installed beside it.
strace -f -e trace=openat -o open.log "$root/usr/bin/visage-cli" place source.bmp >/dev/null 2>&1 || true
grep -qF "\"$root/usr/share/visage/mmod_human_face_detector.dat\"" open.log ||
  fail "the unpacked visage-cli did not read the packaged CNN face detector: $(grep -F mmod open.log)"

# postinst as the package runs it (pointed at the unpacked preparer), then a
# first face search by a user with an empty cache: the prepared models serve,
# so it writes no cache. Only as root, as postinst is, and with the model.
if [ "$(id -u)" -eq 0 ] && [ -f "$model" ]; then
  prepared=$(sed -n 's/^folder="\(.*\)"$/\1/p' "$control/postinst")
  [ "$prepared" = /var/cache/visage ] || fail "postinst prepares into '$prepared'"
  sed "s|\"/usr/libexec/visage/|\"$root/usr/libexec/visage/|" "$control/postinst" >"$scratch/postinst"
  trap 'sh "$control/postrm" remove' EXIT  # the system's folder is left as found
  sh "$scratch/postinst" configure || fail "postinst configure failed"
  for made in shape_predictor_68_face_landmarks.landmarks frontal_face_detector-dlib-19.24.0.dat; do
    [ -s "$prepared/$made" ] || fail "postinst did not prepare $prepared/$made"
  done
  cp "$(dirname "$0")/../placing/fixtures/astronaut_face.bmp" face.bmp
  mkdir -p home
  HOME=$work/home XDG_CACHE_HOME= "$root/usr/bin/visage-cli" place face.bmp >place.log 2>&1 ||
    fail "the unpacked visage-cli found no face: $(cat place.log)"
  left=$(find home -type f)
  [ -z "$left" ] || fail "the first face search made a cache although the models were prepared: $left"
  sh "$control/postrm" remove || fail "postrm remove failed"
  [ ! -e "$prepared" ] || fail "postrm left $prepared"
  echo "postinst prepared the face models; the first face search made no cache; postrm removed them"
fi
