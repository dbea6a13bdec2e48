#!/bin/sh
# Builds the targets a benchmark times in Release, without the tests, and
# prints the build directory: BUILD below the repository's root, or
# $BUILD_DIR. The set-up that bench/count, bench/lengths and bench/atlas
# share; cmake's own messages are not shown, its errors are.
#
# Usage: bench/release_build.sh BUILD TARGET...
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/$1}
shift

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  >/dev/null
cmake --build "$build" --parallel 2 --target "$@" >/dev/null
printf '%s\n' "$build"
