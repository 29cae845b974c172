#!/usr/bin/env bash
# Interrupts batches of the real program at many moments, with several jobs
# writing at once, and checks that no temporary file is left behind: Ctrl+C
# (SIGINT) and SIGTERM remove the files being written, also one a worker is
# creating just as the signal comes.
set -euo pipefail
set -m  # job control: a background job keeps SIGINT, as from a terminal
cli=$1
fixture=$2
runs=${3:-40}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$fixture" "$work/face.bmp"
for number in $(seq 1 12); do
  printf 'face.bmp\t%d\t0,0,1\t0,0,1\t0,0,1\t0,0,1\t0,0,1\n' "$number"
done >"$work/list.tsv"

left=0
for run in $(seq 1 "$runs"); do
  out="$work/out$run"
  "$cli" batch "$work/list.tsv" --out "$out" --jobs 2 >/dev/null 2>&1 &
  pid=$!
  # Somewhere in the batch's first half second, where files are being made.
  sleep "0.$(printf '%03d' $(((run * 37) % 400 + 5)))"
  if ((run % 2)); then kill -INT "$pid" 2>/dev/null || true; else kill -TERM "$pid" 2>/dev/null || true; fi
  wait "$pid" 2>/dev/null || true
  if [ -d "$out" ] && find "$out" -name '.visage-*.tmp' | grep -q .; then
    echo "run $run left: $(find "$out" -name '.visage-*.tmp' -printf '%f ')"
    left=$((left + 1))
  fi
done
if ((left > 0)); then
  echo "$left of $runs interrupted batches left temporary files" >&2
  exit 1
fi
echo "$runs interrupted batches, no temporary file left"
