#!/bin/sh
# The frame's look at 450x800, drawn by a build of the game: the waiting room, a back treatment
# and a face treatment, each from a save with progress (see prepare_save.py).
#   bench/frame/shots.sh OUTDIR [CLINIC]
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
out="$1"
clinic="${2:-$here/../../build-test/clinic}"
mkdir -p "$out"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
for kind in busy face; do
  "$clinic" --headless --frames 1 --seed 1 --save "$tmp/$kind.db" --log-level off
  python3 "$here/prepare_save.py" "$tmp/$kind.db" "$kind"
done
cp "$here/idle.txt" "$here/treat.txt" "$tmp/"
run() {  # SAVE SCRIPT SHOT NAME
  cp "$tmp/$1.db" "$tmp/run.db"
  rm -f "$tmp/run.db-wal" "$tmp/run.db-shm"
  "$clinic" --offscreen --size 450x800 --seed 1 --save "$tmp/run.db" --log-level warning --script "$tmp/$2"
  mv "$tmp/$3" "$out/$4"
}
run busy idle.txt idle.png waiting-room.png
run busy treat.txt treat.png back-treatment.png
run face treat.txt treat.png face-treatment.png
