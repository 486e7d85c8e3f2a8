#!/bin/sh
# The browser build's tests (./web.sh test, after ./web.sh build and the desktop build): the pure
# libraries' tests built with em++ under node, the same dumps from both builds, the page in
# headless Chromium.
set -eu
cd "$(dirname "$0")/../.."
export NODE_PATH=/usr/share/nodejs
BUILD=build-web-cmake
cmake --build "$BUILD" -j "${JOBS:-4}"
ctest --test-dir "$BUILD" --output-on-failure -j "${JOBS:-4}"
node --test web/tests/same-dumps.test.mjs web/tests/browser.test.mjs
