#!/bin/sh
# Makes the README's screenshots again with the game's own offscreen renderer (after a build).
set -eu
cd "$(dirname "$0")"
clinic="${CLINIC:-../../build/clinic}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
"$clinic" --offscreen --size 450x800 --seed 1 --save "$tmp/a.db" --log-level warning --script game.txt
"$clinic" --offscreen --size 450x800 --seed 3 --ad-seconds 5 --save "$tmp/b.db" --log-level warning --script ad-panel.txt
