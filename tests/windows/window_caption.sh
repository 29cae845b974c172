#!/usr/bin/env bash
# The window opens its dialog with the dialog's caption, on the display in
# DISPLAY; with a second argument the screen is kept there as a PNG.
#   window_caption.sh PROGRAM [SCREENSHOT]
# PROGRAM is visage.exe (run with Wine) or the Linux visage.
set -euo pipefail
program=$(realpath "$1")
shot=${2:-}
caption='KoruHoshiro头像制作辅助工具 for PK   v1.3'
work=$(mktemp -d)
started=""
finish() {
  if [ -n "$started" ]; then
    case $program in
      *.exe) wine taskkill /F /IM "$(basename "$program")" >/dev/null 2>&1 || true ;;
      *) kill "$started" 2>/dev/null || true ;;
    esac
    wait "$started" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap finish EXIT

cd "$work"  # BMPOUT and the settings stay in the scratch folder
case $program in
  *.exe) wine "$program" >"$work/log" 2>&1 & ;;
  *) "$program" >"$work/log" 2>&1 & ;;
esac
started=$!
window=""
for _ in $(seq 1 240); do
  window=$(xdotool search --onlyvisible --name '^KoruHoshiro' 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  kill -0 "$started" 2>/dev/null || { echo "the program ended:"; cat "$work/log"; exit 1; }
  sleep 0.5
done
[ -n "$window" ] || { echo "no window titled KoruHoshiro… after 120 s"; cat "$work/log"; exit 1; }
name=$(xdotool getwindowname "$window")
if [ "$name" != "$caption" ]; then
  echo "the dialog's caption is '$name', not '$caption'"
  exit 1
fi
echo "the dialog is up: '$name'"
if [ -n "$shot" ]; then
  sleep 2  # the first paint of every control
  import -window root "$shot"
  echo "screen kept in $shot"
fi
