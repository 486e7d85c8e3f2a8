#!/bin/sh
# Builds everything (after installing what it needs) and runs the whole test suite.
set -eu
cd "$(dirname "$0")"
./setup.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-test
ctest --test-dir build-test --output-on-failure -j2 "$@"
