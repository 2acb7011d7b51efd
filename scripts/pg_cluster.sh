#!/usr/bin/env bash
# A private PostgreSQL cluster for the tests: its own data folder, port and
# socket folder, a role and a database. Sourced by scripts/test.sh.
#   pg_cluster_start DIR   starts it and exports ZK_PG_CONNECTION, ZK_PG_SERVER,
#                          ZK_PG_PORT, ZK_PG_DATABASE, ZK_PG_USER, ZK_PG_PASSWORD
#   pg_cluster_stop        stops it (and unsets ZK_PG_CONNECTION)
# The tests that need PostgreSQL skip themselves when ZK_PG_CONNECTION is unset.
#
# The role logs in over TCP with a password checked by SCRAM (a wrong password
# is refused); it may create roles, so tests can make roles of their own.
# The port is ZK_PG_PORT when set, otherwise the first free one from 55432.
# Run as root, the cluster belongs to the user "postgres"; otherwise to the
# calling user. pg_cluster_start returns non-zero, exporting nothing, when the
# cluster could not be started.

_zk_pg_as_owner() {
  if [ "$(id -u)" = 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

_zk_pg_port_taken() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

pg_cluster_start() {
  if [ $# -ne 1 ] || [ -z "$1" ]; then
    echo "pg_cluster_start: usage: pg_cluster_start DIR" >&2
    return 2
  fi
  local dir bin
  dir=$(mkdir -p "$1" && cd "$1" && pwd) || return 1
  bin=$(printf '%s\n' /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
  if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
    echo "pg_cluster_start: no PostgreSQL server found under /usr/lib/postgresql" >&2
    return 1
  fi
  # A cluster left running in this folder (or started before in this shell) goes first.
  pg_cluster_stop
  ZK_PG_DIR=$dir
  ZK_PG_BIN=$bin
  pg_cluster_stop

  local port=${ZK_PG_PORT:-}
  if [ -z "$port" ]; then
    port=55432
    while _zk_pg_port_taken "$port"; do
      port=$((port + 1))
      if [ "$port" -gt 55531 ]; then
        echo "pg_cluster_start: no free port from 55432 to 55531" >&2
        return 1
      fi
    done
  fi

  rm -rf "$dir/data" "$dir/socket"
  mkdir -p "$dir/data" "$dir/socket"
  # Local connections are trusted: only the owner may reach the socket.
  chmod 700 "$dir/socket"
  if [ "$(id -u)" = 0 ]; then
    chown -R postgres:postgres "$dir"
    if ! runuser -u postgres -- test -x "$dir/socket"; then
      echo "pg_cluster_start: the user postgres cannot reach $dir" >&2
      return 1
    fi
  fi
  chmod 700 "$dir/data"

  local pw=zk-test-pw
  local pwfile=$dir/pwfile
  printf '%s\n' "$pw" >"$pwfile"
  if [ "$(id -u)" = 0 ]; then chown postgres:postgres "$pwfile"; fi
  chmod 600 "$pwfile"
  if ! _zk_pg_as_owner "$bin/initdb" -D "$dir/data" -U postgres --pwfile="$pwfile" \
      --auth-local=trust --auth-host=scram-sha-256 >"$dir/initdb.log" 2>&1; then
    echo "pg_cluster_start: initdb failed:" >&2
    tail -n 20 "$dir/initdb.log" >&2
    rm -f "$pwfile"
    return 1
  fi
  rm -f "$pwfile"
  # Settings go into the configuration file, so no path is ever re-parsed by a shell.
  cat >>"$dir/data/postgresql.conf" <<EOF
port = $port
listen_addresses = '127.0.0.1'
unix_socket_directories = '$dir/socket'
password_encryption = 'scram-sha-256'
EOF
  if ! _zk_pg_as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start \
      >/dev/null; then
    echo "pg_cluster_start: the server did not start:" >&2
    tail -n 20 "$dir/server.log" >&2
    return 1
  fi
  if ! _zk_pg_as_owner "$bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$dir/socket" -p "$port" \
      -U postgres -d postgres \
      -c "CREATE ROLE zk LOGIN CREATEROLE PASSWORD '$pw'" \
      -c "CREATE DATABASE zkdb OWNER zk" >"$dir/setup.log" 2>&1; then
    echo "pg_cluster_start: creating the role and database failed:" >&2
    cat "$dir/setup.log" >&2
    pg_cluster_stop
    return 1
  fi
  export ZK_PG_SERVER=127.0.0.1 ZK_PG_PORT=$port ZK_PG_DATABASE=zkdb ZK_PG_USER=zk \
    ZK_PG_PASSWORD=$pw
  export ZK_PG_CONNECTION="Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=$port;Database=zkdb;UID=zk;PWD=$pw;"
}

pg_cluster_stop() {
  if [ -n "${ZK_PG_DIR:-}" ] && [ -n "${ZK_PG_BIN:-}" ] &&
    [ -f "$ZK_PG_DIR/data/postmaster.pid" ]; then
    _zk_pg_as_owner "$ZK_PG_BIN/pg_ctl" -D "$ZK_PG_DIR/data" -m fast -w stop >/dev/null 2>&1
  fi
  unset ZK_PG_CONNECTION
  return 0
}
