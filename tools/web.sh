#!/bin/sh
# Builds the web edition into one self-contained file, build-web/combo.html:
# the engine of src/ with its web face (web/engine/) compiled to WebAssembly
# with Debian's emscripten, by the same CMake build as the programs
# (emcmake), into build-web/engine.wasm, and the page around it (web/), put
# together by web/build.mjs in node with esbuild, pinned in
# web/package-lock.json; the page's first prompt is drawn into it by the
# page's own code, in node too, so the build needs no browser. The tests
# run the same engine.wasm in node.
#
# Usage: tools/web.sh   (from anywhere; needs the Debian package
# emscripten, and node with npm)
set -eu
cd "$(dirname "$0")/.."
. tools/lib.sh
out=build-web

if ! command -v emcmake >/dev/null 2>&1; then
  echo "web.sh: emcmake not found; install the Debian package emscripten" >&2
  exit 2
fi
# Debian's emscripten runs its JavaScript tools with the machine's node,
# which does not look in Debian's own module directory by default.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# The page's packages, installed with npm ci when node_modules is missing
# or older than the lock file.
installed=web/node_modules/.package-lock.json
if [ ! -f "$installed" ] ||
  [ -n "$(find web/package-lock.json -newer "$installed")" ]; then
  step "npm ci"
  (cd web && npm ci --no-audit --no-fund)
fi

step "configure"
if ! configured "$out"; then
  quietly emcmake cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Release
fi
step "build the page"
quietly cmake --build "$out" --parallel "$(job_count)"
echo "web.sh: $out/combo.html ($(wc -c <"$out/combo.html") bytes)"
