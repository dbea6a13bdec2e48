#!/bin/sh
# Benchmarks the longest and shortest combos over many tables: builds
# lengths_bench in Release in build-lengths-bench/ (BUILD_DIR overrides it)
# and runs it with the arguments given (see lengths_bench.cpp: tables per
# count of links, seed, runs per table). Exit status 1 if the goal is
# missed: a table over 50 ms for all 8 starters, or an answer not exact.
#
# Usage: bench/lengths/run.sh [TABLES_PER_COUNT [SEED [RUNS]]]
set -eu
build=$("$(dirname "$0")/../release_build.sh" build-lengths-bench \
  lengths_bench)
exec "$build/bench/lengths/lengths_bench" "$@"
