#!/bin/sh
# Runs the engine fuzz target for a fixed time. Exit 77 (skipped) when it was
# not built: it needs clang with libFuzzer and -DKEP_FUZZ=ON.
fuzzer="$1"
seconds="${2:-20}"
if ! command -v clang++ >/dev/null 2>&1; then
  echo "clang++ not found: fuzz run skipped"
  exit 77
fi
if [ ! -x "$fuzzer" ]; then
  echo "$fuzzer not built (configure with -DKEP_FUZZ=ON): fuzz run skipped"
  exit 77
fi
corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT
seeds="$(dirname "$0")/../../engine/fuzz/corpus"
"$fuzzer" -max_total_time="$seconds" -artifact_prefix="$(dirname "$fuzzer")/kep_fuzz-" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$corpus" "$seeds"
