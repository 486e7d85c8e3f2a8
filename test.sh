#!/bin/sh
# Builds everything (after installing what it needs) and runs the whole test suite.
set -eu
cd "$(dirname "$0")"
./setup.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-test
ctest --test-dir build-test --output-on-failure -j2 "$@"
# The browser build: built and tested when its tools are there (setup.sh installs them).
if command -v emcmake >/dev/null 2>&1 && command -v chromium >/dev/null 2>&1; then
  ./web.sh build
  ./web.sh test
else
  echo "test: the browser build's tests are skipped: emscripten or chromium could not be installed" >&2
fi
