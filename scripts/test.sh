#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test (engine and windows, offscreen).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/configure.sh build --debian-flags -DCARDENOR_WERROR=ON
cmake --build build
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j2
