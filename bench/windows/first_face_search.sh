#!/usr/bin/env bash
# The first face search of a Windows user, under Wine in a fresh prefix (an
# empty %LOCALAPPDATA%), with the models as the zip shipped them before
# (dlib's landmark file, made into the native copy at first use) and as it
# ships them now (the copies prepared by the build): `visage-cli.exe place`
# on the face fixture, its wall time, then a second run for the warm case.
#   first_face_search.sh VISAGE_CLI_EXE PREPARED_MODELS_FOLDER
set -euo pipefail
cli=$(realpath "$1")
models=$(realpath "$2")
repo_root=$(cd "$(dirname "$0")/../.." && pwd)
face=$repo_root/tests/placing/fixtures/astronaut_face.bmp
cnn=$(find /var/cache/visage-models "${XDG_CACHE_HOME:-$HOME/.cache}/visage-models" \
  -name mmod_human_face_detector.dat 2>/dev/null | head -1 || true)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() {
  local layout=$1
  shift
  local folder=$work/$layout
  mkdir -p "$folder"
  cp "$cli" "$face" "$@" "$folder/"
  [ -n "$cnn" ] && cp "$cnn" "$folder/"
  # A home of its own: Wine links the user's folders to $HOME.
  export HOME=$work/home-$layout WINEPREFIX=$work/prefix-$layout WINEARCH=win64 WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml="
  mkdir -p "$HOME"
  wineboot --init >/dev/null 2>&1
  wineserver -p60 || true  # already running after wineboot
  wine cmd /c exit 2>/dev/null || true  # Wine itself started once, outside the timing
  for attempt in first second; do
    local started=$EPOCHREALTIME
    (cd "$folder" && wine visage-cli.exe place astronaut_face.bmp >/dev/null 2>&1)
    local ended=$EPOCHREALTIME
    local cache=$(find "$WINEPREFIX/drive_c/users" -path '*AppData/Local/Visage*' -type f 2>/dev/null |
      xargs -r du -cb 2>/dev/null | tail -1 | cut -f1)
    printf '%-7s %-6s search %6.2f s, cache written %s bytes\n' "$layout" "$attempt" \
      "$(echo "$ended - $started" | bc)" "${cache:-0}"
  done
  wineserver -k
}

run before /usr/share/dlib/shape_predictor_68_face_landmarks.dat
run after "$models"/*
