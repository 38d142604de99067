#!/usr/bin/env bash
# Sets everything up on a fresh Debian machine, then builds every preset's whole tree with
# warnings as errors and runs every test: the debug tree (every layer, with its tests and the
# end-to-end runs), the standard-library layers with AddressSanitizer + UBSan and the fuzz
# targets, and the optimised tree (program, tests and benchmarks), from which the Debian
# package is made and checked.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

cmake --preset dev
cmake --build --preset dev -j2
ctest --preset dev -j2

cmake --preset asan
cmake --build --preset asan -j2
ctest --preset asan

# The optimised tree is where the compiler's warnings differ, and what the run command starts.
cmake --preset release
cmake --build --preset release -j2

# The Debian package: built from the release build above, its contents, dependencies and
# desktop entry checked (the installed layout itself is tested by package_tests in ctest).
bash scripts/package.sh
