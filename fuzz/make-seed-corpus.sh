#!/usr/bin/env bash
# Writes the fuzzers' seed corpus with the fuzz build's seed program.
# Usage: fuzz/make-seed-corpus.sh FUZZ_BUILD_DIR OUT_DIR (OUT_DIR/state, OUT_DIR/vocal)
set -euo pipefail
build="$1"
out="$2"
rm -rf "$out/state" "$out/vocal"
mkdir -p "$out"
"$build/fuzz/fuzz_seed_corpus" "$out/state" "$out/vocal"
echo "seed corpus: $(ls "$out/state" | wc -l) states, $(ls "$out/vocal" | wc -l) vocal files in $out"
