#!/bin/sh
# Builds the game (after installing what it needs) and starts it; extra arguments go to `clinic`.
set -eu
cd "$(dirname "$0")"
./setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCLINIC_TESTS=OFF -DCLINIC_BENCH=OFF >/dev/null
cmake --build build --target clinic
exec ./build/clinic "$@"
