#!/usr/bin/env bash
# Writes the decoder's output for every corpus frame next to its golden file, as NAME.json.new,
# wherever it differs from tests/data/scan/corpus/<kind>/NAME.json (or that file is missing).
# Expected results are never overwritten: compare the .new files, then rename them by hand.
#
#   scripts/corpus-goldens.sh [CLI]     CLI: the cardenor-cli to run (default build/tools/cli/cardenor-cli)
set -euo pipefail
cd "$(dirname "$0")/.."
cli="${1:-build/tools/cli/cardenor-cli}"
changed=0
for kind in wired wired-malformed; do
  mkdir -p "tests/data/scan/corpus/$kind"
  for frame in tests/data/corpus/"$kind"/*.hex; do
    name="$(basename "$frame" .hex)"
    golden="tests/data/scan/corpus/$kind/$name.json"
    output="$("$cli" decode --json --file "$frame" 2>/dev/null || true)"
    if [[ ! -f "$golden" ]] || [[ "$output" != "$(cat "$golden")" ]]; then
      printf '%s\n' "$output" >"$golden.new"
      echo "changed: $golden.new"
      changed=$((changed + 1))
    fi
  done
done
echo "$changed golden file(s) differ"
