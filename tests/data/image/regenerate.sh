#!/bin/sh
# Writes what the current compiler produces for each project here as <case>/<file>.bin.new,
# for a developer to inspect (for example with cmp -l against a hand-built file). It never
# touches the hand-written .expect files: those are written from the byte tables, not from
# the compiler's output.
#
# usage: tests/data/image/regenerate.sh BUILD_DIR
set -eu
cli="${1:?usage: $0 BUILD_DIR}/tools/cli/cardenor-cli"
here=$(cd "$(dirname "$0")" && pwd)
for entry in type7_empty:7 type7_no_documents:7 type7_two_wired_nodes:7 type7_wired_and_wireless:7 \
             type1_ethernet:1 type1_serial:1 type2_single_bank:2; do
    case_dir="$here/${entry%%:*}"
    out=$(mktemp -d)
    "$cli" --type "${entry##*:}" build-images --out "$out" "$case_dir" >/dev/null
    for f in "$out"/*.bin; do
        cp "$f" "$case_dir/$(basename "$f").new"
    done
    rm -rf "$out"
    echo "${entry%%:*}: written as .new"
done
