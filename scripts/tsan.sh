#!/usr/bin/env bash
# The engine tests under ThreadSanitizer (the scan worker, its UDP listener and the converter
# simulator run threads). The window tests stay out: Qt's own libraries are not instrumented.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/configure.sh build-tsan -DCARDENOR_TSAN=ON -DCARDENOR_BUILD_UI=OFF -DCARDENOR_BUILD_BENCH=OFF \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCARDENOR_WERROR=ON
cmake --build build-tsan
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --test-dir build-tsan --output-on-failure -j2
