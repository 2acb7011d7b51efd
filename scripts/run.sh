#!/usr/bin/env bash
# Installs what is needed, builds the program and runs it on the bundled sample.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/setup.sh
bash scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release -DZK_TESTS=OFF

program=build/release/zkx12p08
echo
echo "== What the reader finds in the bundled sample interchange"
"$program" --probe samples/claims837p.x12
