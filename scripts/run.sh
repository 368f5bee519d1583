#!/usr/bin/env bash
# Installs what is missing, builds the configurator (model CARDENOR_DEVICE_TYPE, default 7) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
type="${CARDENOR_DEVICE_TYPE:-7}"
scripts/configure.sh build --debian-flags -DCARDENOR_DEVICE_TYPE="$type"
cmake --build build --target cardenor cardenor-cli
exec build/src/cardenor
