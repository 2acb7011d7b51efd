#!/usr/bin/env bash
# Installs what is needed, builds the program and runs the main job on the
# bundled sample: the tables of the sample schema are built, then the sample
# 837P interchange is parsed unattended into them (a DBF table with its NTX
# index, and a SQLite database through its ODBC driver).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/setup.sh
bash scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release -DZK_TESTS=OFF

program=$root/build/release/zkx12p08
work=$root/build/sample-run
rm -rf "$work"
mkdir -p "$work"
cp samples/claims837p.x12 samples/claims837p.cfg samples/sample.dbs "$work/"
cd "$work"

echo "== Building the tables of sample.dbs (log: $work/build.log)"
"$program" --build-tables sample.dbs

echo
echo "== Parsing claims837p.x12 unattended with sample.dbs (log: $work/parse.log)"
"$program" claims837p.x12 sample.dbs
grep -c "Added Record" parse.log | xargs echo "   rows added:"

echo
echo "== DBF table $work/CLAIMS.dbf (index CLAIMS.ntx)"
/usr/bin/python3 - <<'PY'
from dbfread import DBF
for r in DBF("CLAIMS.dbf"):
    print("  ", r["CLAIMID"], r["CLAIMAMT"], r["SUBLNAME"], r["SUBFNAME"],
          " ".join(p for p in (r["PROC1"], r["PROC2"], r["PROC3"], r["PROC4"]) if p))
PY

echo
echo "== SQLite database $work/claims.sqlite, table CLAIMS"
sqlite3 -header -column claims.sqlite \
  "SELECT CLAIMID, CLAIMAMT, BILLNAME, SUBLNAME, DX1, PROC1, AMT1 FROM CLAIMS"
