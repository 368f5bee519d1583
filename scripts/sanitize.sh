#!/usr/bin/env bash
# The engine tests under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/configure.sh build-asan -DCARDENOR_SANITIZE=ON -DCARDENOR_BUILD_UI=OFF -DCARDENOR_BUILD_BENCH=OFF \
      -DCMAKE_BUILD_TYPE=Debug -DCARDENOR_WERROR=ON
cmake --build build-asan
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir build-asan --output-on-failure -j2
