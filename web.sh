#!/bin/sh
# The browser build.
#   ./web.sh build    build-web/: the page, its js, wasm and one packed asset file, the manifest
#                     and the service worker, each beside its brotli twin (.br)
#   ./web.sh serve    serve build-web/ on http://127.0.0.1:8080/ (PORT=... to change)
#   ./web.sh test     the browser build's tests: the libraries under node, the same script giving
#                     the same dumps as the desktop build, and the page in headless Chromium
#   ./web.sh measure  print the sizes, the time to the first frame and the frame-time ratio
set -eu
cd "$(dirname "$0")"
# Debian's emscripten: its JS optimizer finds its packages here; node 20 loads its glue from a
# file only without the experimental fetch.
export NODE_PATH=/usr/share/nodejs
command -v emcmake >/dev/null 2>&1 || { echo "web: emscripten is not installed; run ./setup.sh --web" >&2; exit 1; }
NODE="$(command -v node)"
BUILD=build-web-cmake
OUT=build-web
JOBS="${JOBS:-4}"

configure() {
  if [ ! -f "$BUILD/build.ninja" ]; then
    emcmake cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DCLINIC_BENCH=OFF \
      "-DCMAKE_CROSSCOMPILING_EMULATOR=$NODE;--no-experimental-fetch" \
      ${CCACHE_DIR:+-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache} >/dev/null
  fi
}

build() {
  configure
  cmake --build "$BUILD" -j "$JOBS" --target clinic
  rm -rf "$OUT"
  mkdir -p "$OUT"
  cp web/index.html web/app.js web/manifest.webmanifest "$OUT/"
  cp assets/Atlas/UI/Face_Icon.png "$OUT/icon.png"
  cp "$BUILD/clinic.js" "$BUILD/clinic.wasm" "$BUILD/clinic.data" "$OUT/"
  # A new build is a new cache for the service worker.
  stamp=$(cat "$OUT/clinic.js" "$OUT/clinic.wasm" "$OUT/clinic.data" web/*.js web/index.html | sha256sum | cut -c1-12)
  sed "s/@BUILD@/$stamp/" web/sw.js > "$OUT/sw.js"
  for f in "$OUT"/*; do brotli -q 11 -f -k "$f"; done
  echo "web: $OUT/ is ready (./web.sh serve)"
}

case "${1:-}" in
  build) build ;;
  serve) exec python3 web/serve.py --dir "$OUT" --port "${PORT:-8080}" ;;
  test) exec sh web/tests/run.sh ;;
  measure) exec "$NODE" web/tests/measure.mjs ;;
  *) sed -n '2,9p' "$0" >&2; exit 2 ;;
esac
