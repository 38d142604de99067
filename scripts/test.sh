#!/usr/bin/env bash
# Sets everything up on a fresh Debian machine, builds the whole optimised tree (program,
# tests and benchmarks, warnings as errors) and runs every test in it, then builds the
# standard-library layers once more with AddressSanitizer + UBSan (and the fuzz targets) and
# runs their tests. The debug tree (preset dev) is for working; the optimised build is the
# one that ships and the one whose compiler warnings differ, so that is the one checked here.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

cmake --preset release
cmake --build --preset release -j2
ctest --preset release -j2

cmake --preset asan
cmake --build --preset asan -j2
ctest --preset asan
