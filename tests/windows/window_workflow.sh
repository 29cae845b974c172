#!/usr/bin/env bash
# visage.exe from the unpacked zip, under Wine in a fresh prefix, on the
# desktop x_session.sh gives it (Xvfb, openbox), driven by real input through
# the X server as a user would: "选择头像文件" clicked where the dialog's own
# layout puts it, a JPEG chosen in the file dialog, 自动放置 (Ctrl+F), 保存
# (Ctrl+S); then a folder of three photos (PNG, JPEG, HEIC) opened with
# Ctrl+O and saved with 全部保存 (Ctrl+Shift+S). The files in
# %USERPROFILE%\Pictures\BMPOUT must be the Linux visage-cli's, byte for byte.
#   window_workflow.sh ZIP LINUX_BUILD [SCREENSHOT]
set -euo pipefail
zip=$(realpath "$1")
linux_build=$(realpath "$2")
shot=${3:-}
linux_cli=$linux_build/cli/visage-cli
write_fixtures=$linux_build/tests/photos/visage_write_photo_fixtures
repo_root=$(cd "$(dirname "$0")/../.." && pwd)

fail() {
  echo "window workflow: $*" >&2
  [ -n "$shot" ] && import -window root "$shot" 2>/dev/null && echo "screen kept in $shot" >&2
  exit 1
}

work=$(mktemp -d)
# A home of its own: Wine links the user's Pictures and Desktop to $HOME.
export HOME=$work/home WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$HOME"
program_pid=""
finish() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT
wineboot --init >/dev/null 2>&1
unzip -q "$zip" -d "$work/zip"
install=$(find "$work/zip" -maxdepth 2 -name visage.exe -printf '%h\n' | head -1)
[ -n "$install" ] || fail "no visage.exe in $zip"
pictures=$(winepath -u "$(wine cmd /c echo '%USERPROFILE%\Pictures' 2>/dev/null | tr -d '\r')" | tr -d '\r')
bmpout=$pictures/BMPOUT

# The pictures.
mkdir -p "$work/made" "$work/photos"
cp "$repo_root/tests/placing/fixtures/astronaut_face.bmp" "$work/made/face.bmp"
"$write_fixtures" "$work/made/face.bmp" "$work/made"
jpeg=$work/made/face-turned.jpg
cp "$work/made/face.png" "$work/photos/a.png"
cp "$work/made/face-turned.jpg" "$work/photos/b.jpg"
cp "$work/made/face.heic" "$work/photos/c.heic"

# Polls a command for up to `seconds`; false when it never held.
wait_for() {
  local seconds=$1
  shift
  for _ in $(seq 1 $((seconds * 4))); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.25
  done
  return 1
}
key() { xdotool key --delay 40 "$@"; }
bmp_count() { find "$bmpout" -name '*.bmp' 2>/dev/null | wc -l; }

(cd "$install" && exec wine visage.exe >"$work/visage.log" 2>&1) &
program_pid=$!
wait_for 120 xdotool search --onlyvisible --name '^KoruHoshiro' || fail "no dialog after 120 s: $(cat "$work/visage.log")"
sleep 3  # Wine may map and remap the window as it starts
dialog=$(xdotool search --onlyvisible --name '^KoruHoshiro' | tail -1)

# "选择头像文件" where the dialog's layout puts it: its template's dialog
# units (a 447 x 438 unit dialog; the button at 306,4 sized 53 x 14), scaled
# by the window's own size.
geometry=$(xdotool getwindowgeometry --shell "$dialog") || fail "the dialog's window $dialog went away"
width=$(sed -n 's/^WIDTH=//p' <<<"$geometry")
height=$(sed -n 's/^HEIGHT=//p' <<<"$geometry")
click_units() {
  local x=$(($1 * width / 447)) y=$(($2 * height / 438))
  xdotool mousemove --window "$dialog" "$x" "$y" click 1
}
xdotool windowactivate --sync "$dialog" 2>/dev/null || true
click_units $((306 + 53 / 2)) $((4 + 14 / 2))
wait_for 30 xdotool search --onlyvisible --name '^打开$' || fail "no file dialog after clicking 选择头像文件"
xdotool windowactivate --sync "$(xdotool search --onlyvisible --name '^打开$' | head -1)" || true
# The dialog opens in Pictures (Wine's own file dialog): the name is enough.
cp "$jpeg" "$pictures/"
sleep 2  # the name field takes the focus a moment after the dialog shows
key ctrl+a
xdotool type --delay 20 "$(basename "$jpeg")"
key Return
wait_for 30 bash -c '! xdotool search --onlyvisible --name "^打开$"' || fail "the file dialog did not close"

# 自动放置 by its shortcut once the search is done, then 保存 once all five
# kinds are placed (it is refused until then).
sleep 3
key ctrl+f
for _ in $(seq 1 20); do
  sleep 3
  [ "$(bmp_count)" -ge 5 ] && break
  xdotool windowactivate --sync "$dialog" 2>/dev/null || true
  key ctrl+s
done
wait_for 10 test "$(bmp_count)" -eq 5 || fail "保存 wrote $(bmp_count) files into $bmpout, not 5"
[ -n "$shot" ] && sleep 1 && import -window root "$shot" && echo "screen after 保存 kept in $shot"

# The Linux build's files for the same picture and number.
number_of() { basename "$1" .bmp | sed 's/^000[0-9][0-9]_0*//'; }
same_as_linux() {
  local picture=$1 number=$2 out=$work/linux/$2
  (mkdir -p "$out" && cd "$out" &&
    "$linux_cli" export "$picture" --auto --number "$number" --out . >/dev/null 2>&1) ||
    fail "the Linux visage-cli could not export $picture"
  for file in "$out"/*.bmp; do
    cmp -s "$file" "$bmpout/$(basename "$file")" ||
      fail "$(basename "$file") of $(basename "$picture") differs from the Linux build's"
  done
  echo "same bytes as the Linux visage-cli: $(basename "$picture") as number $number"
}
first=$(number_of "$(find "$bmpout" -name '*.bmp' | head -1)")
same_as_linux "$jpeg" "$first"

# The folder: Ctrl+O, the folder's name typed into Wine's folder dialog (it
# opens in Pictures too); Enter goes into the folder, a second Enter takes it.
cp -r "$work/photos" "$pictures/photos"
xdotool windowactivate --sync "$dialog" 2>/dev/null || true
key ctrl+o
wait_for 30 xdotool search --onlyvisible --name '^打开文件夹$' || fail "no folder dialog after Ctrl+O"
xdotool windowactivate --sync "$(xdotool search --onlyvisible --name '^打开文件夹$' | head -1)" || true
sleep 2
key ctrl+a
xdotool type --delay 20 photos
key Return
sleep 2
xdotool search --onlyvisible --name '^打开文件夹$' >/dev/null 2>&1 && key Return
wait_for 60 xdotool search --onlyvisible --name '^审阅文件夹$' || fail "the folder's review list did not open"
review=$(xdotool search --onlyvisible --name '^审阅文件夹$' | head -1)
# Pressed again only while nothing is saved: a second 全部保存 after a
# first would ask whether to replace.
sleep 10  # the rows' search
for _ in $(seq 1 12); do
  if [ "$(bmp_count)" -eq 5 ]; then
    xdotool windowactivate --sync "$review" 2>/dev/null || true
    key ctrl+shift+s
  fi
  sleep 5
  [ "$(bmp_count)" -ge 20 ] && break
done
wait_for 10 test "$(bmp_count)" -eq 20 || fail "全部保存 left $(bmp_count) files in $bmpout, not 20"
mapfile -t numbers < <(find "$bmpout" -name '00032_*.bmp' | while read -r f; do number_of "$f"; done |
  sort -n | grep -vx "$first")
[ "${#numbers[@]}" -eq 3 ] || fail "全部保存 made numbers ${numbers[*]}, not three"
names=(a.png b.jpg c.heic)
for i in 0 1 2; do same_as_linux "$work/photos/${names[$i]}" "${numbers[$i]}"; done
[ -n "$shot" ] && import -window root "${shot%.png}-folder.png" && echo "screen after 全部保存 kept in ${shot%.png}-folder.png"
