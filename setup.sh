#!/bin/sh
# Installs the Debian packages the game builds and tests with; skips what is already there.
# libgl1-mesa-dri is Mesa's software renderer: offscreen drawing and Xvfb need it without a GPU.
set -eu
PACKAGES="build-essential cmake ninja-build pkg-config libsdl2-dev libegl-dev libgles-dev \
libsqlite3-dev nlohmann-json3-dev libfmt-dev libglm-dev libstb-dev libtinygltf-dev libopenal-dev fonts-dejavu-core \
googletest libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth libgl1-mesa-dri"
# Not needed to build or test: librsvg2-bin (rsvg-convert) re-renders the UI sprites (tools/ui-art).
# Only for the balance report (tools/balance/report.py), never for building or testing:
# `./setup.sh --balance` adds Debian's matplotlib, which draws its plots.
# The browser build and its tests, with `--web` (test.sh passes it; starting the game does not
# need them): emscripten (with its clang, binaryen and node), brotli for the precompressed files,
# Chromium for the browser tests; npm brings playwright-core (package.json), which drives that Chromium.
web=0
for arg in "$@"; do
  case "$arg" in
    --balance) PACKAGES="$PACKAGES python3-matplotlib" ;;
    --web) web=1 ;;
    *) echo "setup: unknown option '$arg' (known: --web, --balance)" >&2; exit 2 ;;
  esac
done
if [ "$web" = 1 ]; then
  PACKAGES="$PACKAGES emscripten brotli chromium"
  command -v npm >/dev/null 2>&1 || PACKAGES="$PACKAGES npm"
fi
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "setup: installing$missing" >&2
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null
fi
# The versions package-lock.json names; no browser is downloaded (the tests use Debian's).
[ "$web" = 1 ] || exit 0
cd "$(dirname "$0")"
if [ ! -f node_modules/playwright-core/package.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  echo "setup: installing playwright-core from npm" >&2
  PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --silent
fi
