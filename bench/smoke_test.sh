#!/bin/sh
# Smoke test of the benchmark: generates a 10 MB 837P and runs every
# measurement once on it. Passes when every output was produced; no time is
# asserted. Usage: smoke_test.sh ZK_BENCH_GENERATE ZK_BENCH
set -eu
generate=$1
bench=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/zk_bench_smoke.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$generate" --type 837P --size 10M --seed 7 --output "$work/smoke.x12"
"$bench" "$work/smoke.x12" --smoke --work "$work/run"
