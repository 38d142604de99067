#!/usr/bin/env bash
# Builds the optimised program and its Debian package, and checks what the package holds.
# The package is build/release/morvex2_<version>_<arch>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j2 --target Morvex2 morvex2-cli morvex_desktop_files
rm -f build/release/morvex2_*.deb
(cd build/release && cpack -G DEB >/dev/null)
bash scripts/check-package.sh build/release/morvex2_*.deb
