#!/usr/bin/env bash
# Installs what is needed, builds the test tree with AddressSanitizer and
# UndefinedBehaviorSanitizer, starts a private PostgreSQL cluster for the ODBC
# tests, runs every test and stops the cluster again.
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
