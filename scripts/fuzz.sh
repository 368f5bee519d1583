#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang and runs each for SECONDS (default 20), seeded with
# the test data of its subsystem (the corpus frames, as bytes, for the frame decoder).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
scripts/configure.sh build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCARDENOR_FUZZ=ON -DCARDENOR_BUILD_UI=OFF \
      -DCARDENOR_BUILD_TESTS=OFF -DCARDENOR_BUILD_BENCH=OFF
cmake --build build-fuzz
# The wired frames of the corpus, as bytes, seed the frame decoder.
hex_to_bin() { local hex; hex=$(tr -d ' \t\r\n' <"$1" | sed 's/../\\x&/g'); printf '%b' "$hex" >"$2"; }
mkdir -p build-fuzz/seeds/scan_frame
for f in tests/data/corpus/wired*/*.hex; do hex_to_bin "$f" "build-fuzz/seeds/scan_frame/$(basename "$f" .hex).bin"; done
# The published wireless telegrams and the builder's telegrams of every layout seed the telegram handler.
mkdir -p build-fuzz/seeds/wireless_telegram
for f in tests/data/wireless/*.hex; do hex_to_bin "$f" "build-fuzz/seeds/wireless_telegram/$(basename "$f" .hex).bin"; done
build-fuzz/fuzz/wireless_fuzz_seeds build-fuzz/seeds/wireless_telegram

for harness in build-fuzz/fuzz/fuzz_*; do
  [[ -x "$harness" ]] || continue
  name=$(basename "$harness")
  work="build-fuzz/corpus/$name"
  mkdir -p "$work"
  seeds=("$work")
  case "$name" in
    fuzz_scan_frame) extra=build-fuzz/seeds/scan_frame ;;
    fuzz_wireless_telegram) extra=build-fuzz/seeds/wireless_telegram ;;
    fuzz_pargen) extra=tests/data/params ;;
    fuzz_network_document) extra=tests/data/network ;;
    fuzz_scan_network) extra=tests/data/network ;;
    fuzz_image_build) extra=tests/data/image ;;
    fuzz_language_file) extra=data/LANGUAGE ;;
    fuzz_sim_line) extra=data/sim ;;
    fuzz_bank_image) extra=tests/data/modbus ;;
    fuzz_settings) extra=tests/data/base/settings ;;
    *) extra="" ;;
  esac
  [[ -n "$extra" && -d "$extra" ]] && seeds+=("$extra")
  dict=()
  [[ -f "fuzz/${name#fuzz_}.dict" ]] && dict=(-dict="fuzz/${name#fuzz_}.dict")
  echo "== $name (${seconds}s)"
  if ! "$harness" -max_total_time="$seconds" -print_final_stats=1 "${dict[@]}" "${seeds[@]}" >"$work.log" 2>&1; then
    tail -n 60 "$work.log"
    echo "$name found a crash" >&2
    exit 1
  fi
  grep -E 'stat::number_of_executed_units' "$work.log"
done
