#!/usr/bin/env bash
# Installs what is needed, builds the test tree with AddressSanitizer and
# UndefinedBehaviorSanitizer, starts a private PostgreSQL cluster for the ODBC
# tests, runs every test and stops the cluster again; then replays the corpus
# of every fuzz target.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/setup.sh
bash scripts/build.sh build/test -DCMAKE_BUILD_TYPE=Debug -DZK_SANITIZE=ON -DZK_WERROR=ON

# shellcheck source=scripts/pg_cluster.sh
source scripts/pg_cluster.sh
pg_cluster_start build/test/pg
trap pg_cluster_stop EXIT

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/test --output-on-failure -j"$(nproc)"

# The libFuzzer targets, built with clang, run every input of their corpora
# once: a regression run, not a timed fuzz.
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZK_FUZZ=ON -DZK_TESTS=OFF -DZK_WERROR=ON >/dev/null
cmake --build build/fuzz --target zk_fuzzers -j"$(nproc)"
ctest --test-dir build/fuzz/fuzz --output-on-failure -j"$(nproc)"
