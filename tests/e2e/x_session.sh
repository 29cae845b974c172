#!/usr/bin/env bash
# Runs a command inside a desktop of its own, as a user's would be: an X
# server (Xvfb, 1366 x 768 unless VISAGE_SCREEN says otherwise), the openbox
# window manager and a D-Bus session, on which the accessibility bus starts
# when the first program asks for it. Everything started here ends with it.
#   x_session.sh COMMAND [ARG]...
set -euo pipefail

screen="${VISAGE_SCREEN:-1366x768x24}"
work="$(mktemp -d)"
pids=()
finish() {
  local status=$?
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  if [ "$status" -ne 0 ]; then
    for log in "$work"/*.log; do
      [ -s "$log" ] && { echo "--- $(basename "$log")"; tail -n 20 "$log"; }
    done
  fi
  rm -rf "$work"
  exit "$status"
}
trap finish EXIT

# Polls `test` every 50 ms for up to `seconds`; false when it never held.
wait_for() {
  local seconds=$1
  shift
  local tries=$((seconds * 20))
  while ! "$@" 2>/dev/null; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.05
  done
}

# Xvfb picks a free display and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$work/display" \
  2>"$work/xvfb.log" &
pids+=($!)
wait_for 30 test -s "$work/display" || { echo "x_session: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"

openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
wait_for 30 wm_running || { echo "x_session: openbox did not start" >&2; exit 1; }

mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"

# Qt speaks to the accessibility bus only when told an assistive tool listens.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
export NO_AT_BRIDGE=0 QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
dbus-run-session -- "$@"
