#!/usr/bin/env bash
# Builds the program and runs every test with CTest: first on SQLite, then, when a
# PostgreSQL server binary is installed, again against a throwaway cluster that this
# script starts on 127.0.0.1 (a free port) and removes afterwards.
#
# Environment:
#   ZELTA_TEST_PG        when already set, the second run uses that server and none is started
#   ZELTA_TEST_SKIP_PG=1 run on SQLite only
#   ZELTA_TEST_TIMEOUT   seconds allowed per test (default 300)
#   ZELTA_TEST_JOBS      tests run at once (default: number of cores)
#   ZELTA_BUILD_TYPE     CMake build type (default RelWithDebInfo)
set -euo pipefail

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir="$repo_root/build"
test_timeout=${ZELTA_TEST_TIMEOUT:-300}
test_jobs=${ZELTA_TEST_JOBS:-$(nproc)}

# Where the throwaway server lives; filled by start_pg, emptied by stop_pg.
pg_tmp=""
pg_bin=""
pg_port=""

log() { printf '==> %s\n' "$*"; }

# Runs a PostgreSQL program as the server's owner: initdb refuses to run as root, so
# root hands it to the postgres system user; anyone else runs it as himself.
as_pg_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

find_pg_bin() {
  local dir best=""
  for dir in /usr/lib/postgresql/*/bin; do
    if [ -x "$dir/initdb" ] && [ -x "$dir/pg_ctl" ] && [ -x "$dir/postgres" ]; then
      best="$dir"   # the glob sorts ascending, so the last match is the newest major version
    fi
  done
  if [ -z "$best" ] && command -v pg_ctl >/dev/null 2>&1 && command -v initdb >/dev/null 2>&1; then
    best=$(dirname "$(command -v pg_ctl)")
  fi
  printf '%s' "$best"
}

port_in_use() {
  # A successful connect means something already listens there.
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

pick_port() {
  local port tries=0
  while [ $tries -lt 200 ]; do
    port=$(( 20000 + (RANDOM * 32768 + RANDOM) % 40000 ))
    if ! port_in_use "$port"; then
      printf '%s' "$port"
      return 0
    fi
    tries=$((tries + 1))
  done
  return 1
}

stop_pg() {
  if [ -z "$pg_tmp" ]; then
    return 0
  fi
  if [ -f "$pg_tmp/data/postmaster.pid" ]; then
    as_pg_owner "$pg_bin/pg_ctl" -D "$pg_tmp/data" -m immediate -w -t 30 stop >/dev/null 2>&1 || true
    # Should pg_ctl fail, end the postmaster we started, by its own pid.
    if [ -f "$pg_tmp/data/postmaster.pid" ]; then
      local pid
      pid=$(head -n 1 "$pg_tmp/data/postmaster.pid" 2>/dev/null || true)
      if [[ "$pid" =~ ^[0-9]+$ ]]; then
        kill -9 "$pid" 2>/dev/null || true
        sleep 1
      fi
    fi
  fi
  rm -rf -- "$pg_tmp"
  pg_tmp=""
}

# Starts a private cluster: trust authentication on the socket and on 127.0.0.1, settings
# that trade durability for speed, a role `zelta` and a database `zelta_test` it owns.
# Sets ZELTA_TEST_PG_STARTED to the connection string on success.
start_pg() {
  local parent="${TMPDIR:-/tmp}"
  if [ "$(id -u)" -eq 0 ]; then
    parent=/tmp   # the postgres user must be able to reach the folder
  fi
  # Called from a condition, where set -e does not apply: every step checks itself.
  pg_tmp=$(mktemp -d "$parent/zelta-pg.XXXXXX") || return 1
  mkdir -p "$pg_tmp/data" "$pg_tmp/socket" || return 1
  chmod 700 "$pg_tmp" "$pg_tmp/data" "$pg_tmp/socket" || return 1
  if [ "$(id -u)" -eq 0 ]; then
    chown -R postgres:postgres "$pg_tmp" || return 1
  fi

  log "initdb in $pg_tmp/data"
  if ! as_pg_owner "$pg_bin/initdb" -D "$pg_tmp/data" -U postgres --auth=trust \
        --encoding=UTF8 --locale=C.UTF-8 --no-sync >"$pg_tmp/initdb.log" 2>&1; then
    cat "$pg_tmp/initdb.log" >&2
    return 1
  fi
  as_pg_owner tee -a "$pg_tmp/data/postgresql.conf" >/dev/null <<EOF

# throwaway test cluster
listen_addresses = '127.0.0.1'
unix_socket_directories = '$pg_tmp/socket'
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 100
EOF
  [ $? -eq 0 ] || return 1

  local attempt
  for attempt in 1 2 3 4 5; do
    pg_port=$(pick_port) || { echo "no free port found" >&2; return 1; }
    if as_pg_owner "$pg_bin/pg_ctl" -D "$pg_tmp/data" -o "-p $pg_port" \
          -l "$pg_tmp/data/server.log" -w -t 60 start >/dev/null 2>&1; then
      break
    fi
    # Another program may have taken the port between the probe and the start: try another.
    pg_port=""
    as_pg_owner "$pg_bin/pg_ctl" -D "$pg_tmp/data" -m immediate stop >/dev/null 2>&1 || true
  done
  if [ -z "$pg_port" ]; then
    echo "the PostgreSQL test server did not start; its log:" >&2
    cat "$pg_tmp/data/server.log" >&2 || true
    return 1
  fi

  local psql="$pg_bin/psql"
  [ -x "$psql" ] || psql=psql
  "$psql" -X -q -h 127.0.0.1 -p "$pg_port" -U postgres -d postgres -v ON_ERROR_STOP=1 \
    -c "create role zelta login superuser" \
    -c "create database zelta_test owner zelta encoding 'UTF8' template template0" </dev/null \
    || return 1

  ZELTA_TEST_PG_STARTED="host=127.0.0.1 port=$pg_port dbname=zelta_test user=zelta"
  log "PostgreSQL $("$pg_bin/postgres" --version | awk '{print $3}') listening on 127.0.0.1:$pg_port"
}

run_ctest() {
  ctest --test-dir "$build_dir" --output-on-failure --no-tests=error \
    --timeout "$test_timeout" -j "$test_jobs"
}

main() {
  cd "$repo_root"
  local started=$SECONDS

  log "installing what is missing"
  bash "$repo_root/scripts/install-deps.sh" </dev/null

  # Widget tests run offscreen; test discovery starts the programs too.
  export QT_QPA_PLATFORM=offscreen
  local outer_pg="${ZELTA_TEST_PG:-}"
  unset ZELTA_TEST_PG

  log "configuring and building in $build_dir"
  cmake -S "$repo_root" -B "$build_dir" -DCMAKE_BUILD_TYPE="${ZELTA_BUILD_TYPE:-RelWithDebInfo}"
  cmake --build "$build_dir" -j "$(nproc)"
  log "build took $((SECONDS - started)) s"

  local status=0 t0=$SECONDS
  log "tests on SQLite"
  run_ctest || status=$?
  log "SQLite run took $((SECONDS - t0)) s"

  if [ "${ZELTA_TEST_SKIP_PG:-0}" = "1" ]; then
    log "ZELTA_TEST_SKIP_PG=1: PostgreSQL run skipped"
    return $status
  fi

  local conn="$outer_pg"
  if [ -z "$conn" ]; then
    pg_bin=$(find_pg_bin)
    if [ -z "$pg_bin" ]; then
      log "no PostgreSQL server binary installed: PostgreSQL run skipped"
      return $status
    fi
    trap stop_pg EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    ZELTA_TEST_PG_STARTED=""
    if ! start_pg; then
      echo "could not start the PostgreSQL test server" >&2
      return 1
    fi
    conn="$ZELTA_TEST_PG_STARTED"
  fi

  t0=$SECONDS
  log "tests on PostgreSQL ($conn)"
  local pg_status=0
  ZELTA_TEST_PG="$conn" run_ctest || pg_status=$?
  log "PostgreSQL run took $((SECONDS - t0)) s"
  stop_pg

  log "total $((SECONDS - started)) s"
  if [ $status -ne 0 ] || [ $pg_status -ne 0 ]; then
    echo "FAILED: SQLite run exit $status, PostgreSQL run exit $pg_status" >&2
    return 1
  fi
  return 0
}

if [[ "${BASH_SOURCE[0]}" == "$0" ]]; then
  main "$@"
fi
