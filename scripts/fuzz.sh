#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang and runs each for SECONDS (default 20), seeded with
# tests/data/corpus and the harness's own seeds under tests/data/fuzz/<harness> when present.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCARDENOR_FUZZ=ON -DCARDENOR_BUILD_UI=OFF \
      -DCARDENOR_BUILD_TESTS=OFF -DCARDENOR_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz
for harness in build-fuzz/fuzz/fuzz_*; do
  [[ -x "$harness" ]] || continue
  name=$(basename "$harness")
  work="build-fuzz/corpus/$name"
  mkdir -p "$work"
  seeds=("$work")
  [[ -d "tests/data/fuzz/${name#fuzz_}" ]] && seeds+=("tests/data/fuzz/${name#fuzz_}")
  echo "== $name (${seconds}s)"
  if ! "$harness" -max_total_time="$seconds" -print_final_stats=1 "${seeds[@]}" >"$work.log" 2>&1; then
    tail -n 60 "$work.log"
    echo "$name found a crash" >&2
    exit 1
  fi
  grep -E 'stat::number_of_executed_units' "$work.log"
done
