#!/bin/sh
# Builds everything (after installing what it needs) and runs the whole test suite.
set -eu
cd "$(dirname "$0")"
./setup.sh --web
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-test
ctest --test-dir build-test --output-on-failure -j2 "$@"

# The same code under the address and undefined-behaviour sanitizers, for the tests labelled
# sanitize: the fuzz replays, the end-to-end runs and the programs CMakeLists.txt names in
# sanitize_programs. CLINIC_SANITIZE_LABEL runs another ctest label regex instead; CLINIC_SANITIZE=0
# skips the step.
if [ "${CLINIC_SANITIZE:-1}" != 0 ]; then
  cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=ON -DCLINIC_BENCH=OFF >/dev/null
  cmake --build build-sanitize --target sanitize_tests
  ctest --test-dir build-sanitize --output-on-failure -j2 -L "${CLINIC_SANITIZE_LABEL:-sanitize}"
fi

# The browser build: built and tested when its tools are there (setup.sh installs them).
if command -v emcmake >/dev/null 2>&1 && command -v chromium >/dev/null 2>&1; then
  ./web.sh build
  ./web.sh test
else
  echo "test: the browser build's tests are skipped: emscripten or chromium could not be installed" >&2
fi
