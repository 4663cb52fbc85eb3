#!/usr/bin/env bash
# Several users at once against one PostgreSQL server: builds bench_load and zelta-admin,
# starts a throwaway PostgreSQL cluster as scripts/test.sh does (or uses ZELTA_LOAD_PG), lets
# bench_load build a 10,000-employee organization with a running project, and runs the load
# for each number of users, with `zelta-admin check` after each.
#
#   scripts/load-test.sh [USERS...]        default: 2 8 32
#
# Environment:
#   ZELTA_LOAD_PG         a server to use instead of a throwaway cluster (an EMPTY database)
#   ZELTA_LOAD_SECONDS    seconds per round (default 60)
#   ZELTA_LOAD_EMPLOYEES  size of the organization (default 10000)
#   ZELTA_LOAD_SECURED=1  logins become server roles with row policies, and every simulated
#                         user connects as his own role (the cost of the policies)
set -euo pipefail

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# The cluster functions of the test script (start_pg, stop_pg, find_pg_bin, log).
# shellcheck source=test.sh
source "$repo_root/scripts/test.sh"

seconds=${ZELTA_LOAD_SECONDS:-60}
employees=${ZELTA_LOAD_EMPLOYEES:-10000}
users=("$@")
extra=()
[ "${ZELTA_LOAD_SECURED:-0}" = "1" ] && extra+=(--secured)
[ ${#users[@]} -gt 0 ] || users=(2 8 32)

bash "$repo_root/scripts/install-deps.sh" </dev/null
cmake -S "$repo_root" -B "$build_dir" -DCMAKE_BUILD_TYPE="${ZELTA_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target bench_load zelta-admin

conn="${ZELTA_LOAD_PG:-}"
if [ -z "$conn" ]; then
  pg_bin=$(find_pg_bin)
  [ -n "$pg_bin" ] || { echo "no PostgreSQL server binary installed" >&2; exit 1; }
  trap stop_pg EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  ZELTA_TEST_PG_STARTED=""
  start_pg || { echo "could not start the PostgreSQL server" >&2; exit 1; }
  conn="$ZELTA_TEST_PG_STARTED"
fi

status=0
for n in "${users[@]}"; do
  log "load: $n users for $seconds s ($conn)"
  "$build_dir/bench/bench_load" --pg "$conn" --users "$n" --seconds "$seconds" \
    --employees "$employees" "${extra[@]}" || status=1
  log "zelta-admin check after $n users"
  "$build_dir/tools/zelta-admin" check --pg "$conn" || status=1
done
exit $status
