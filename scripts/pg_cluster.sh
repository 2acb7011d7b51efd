#!/usr/bin/env bash
# A private PostgreSQL cluster for the tests: its own data folder, port and
# socket folder, a role and a database. Sourced by scripts/test.sh.
#   pg_cluster_start DIR   starts it and exports ZK_PG_CONNECTION for the tests
#   pg_cluster_stop        stops it
# The tests that need PostgreSQL skip themselves when ZK_PG_CONNECTION is unset.

ZK_PG_PORT=${ZK_PG_PORT:-55432}

pg_cluster_start() {
  local dir
  dir=$(mkdir -p "$1" && cd "$1" && pwd)
  local bin
  bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
  ZK_PG_DIR=$dir
  ZK_PG_BIN=$bin
  pg_cluster_stop 2>/dev/null || true
  rm -rf "$dir/data" "$dir/socket"
  mkdir -p "$dir/data" "$dir/socket"
  chown -R postgres:postgres "$dir"
  chmod 700 "$dir/data"
  local pw=zk-test-pw
  su postgres -s /bin/sh -c "'$bin/initdb' -D '$dir/data' --auth-local=trust --auth-host=scram-sha-256 -U postgres >'$dir/initdb.log' 2>&1"
  su postgres -s /bin/sh -c "'$bin/pg_ctl' -D '$dir/data' -l '$dir/server.log' -w \
      -o \"-p $ZK_PG_PORT -k '$dir/socket' -c listen_addresses=127.0.0.1\" start" >/dev/null
  su postgres -s /bin/sh -c "'$bin/psql' -q -h '$dir/socket' -p $ZK_PG_PORT -U postgres -c \
      \"CREATE ROLE zk LOGIN PASSWORD '$pw'\" -c \"CREATE DATABASE zkdb OWNER zk\"" >/dev/null
  export ZK_PG_CONNECTION="Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=$ZK_PG_PORT;Database=zkdb;UID=zk;PWD=$pw;"
  export ZK_PG_SERVER=127.0.0.1 ZK_PG_PORT ZK_PG_DATABASE=zkdb ZK_PG_USER=zk ZK_PG_PASSWORD=$pw
}

pg_cluster_stop() {
  if [ -n "${ZK_PG_DIR:-}" ] && [ -f "$ZK_PG_DIR/data/postmaster.pid" ]; then
    su postgres -s /bin/sh -c "'$ZK_PG_BIN/pg_ctl' -D '$ZK_PG_DIR/data' -m fast -w stop" >/dev/null
  fi
}
