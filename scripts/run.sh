#!/usr/bin/env bash
# Builds the program and starts it. When the configured database file does not exist yet,
# it first creates the demo database there and prints the demo logins.
# Arguments are passed on to the program.
set -euo pipefail

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir="$repo_root/build"

log() { printf '==> %s\n' "$*"; }

log "installing what is missing"
bash "$repo_root/scripts/install-deps.sh" </dev/null

log "configuring and building in $build_dir"
cmake -S "$repo_root" -B "$build_dir" -DCMAKE_BUILD_TYPE="${ZELTA_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target zelta zelta-admin

zelta="$build_dir/src/zelta"
admin="$build_dir/tools/zelta-admin"
exe_dir=$(cd "$(dirname "$zelta")" && pwd)

# The configuration file, found as the program finds it.
home=${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}
config_dir=${ZELTA_CONFIG_DIR:-${XDG_CONFIG_HOME:-$home/.config}}
ini="$config_dir/ZeltaDB.ini"

# Prints the value of KEY in [SECTION] of the INI file, unquoted and unescaped as the
# program's settings reader does; nothing when the file, the section or the key is missing.
ini_get() {
  local section=$1 key=$2
  [ -f "$ini" ] || return 0
  awk -v section="$section" -v key="$key" '
    function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t\r]+$/, "", s); return s }
    /^[ \t]*\[/ {
      name = trim($0); sub(/^\[/, "", name); sub(/\].*$/, "", name)
      insec = (name == section); next
    }
    insec {
      line = $0
      eq = index(line, "=")
      if (eq == 0 || trim(substr(line, 1, eq - 1)) != key) next
      raw = trim(substr(line, eq + 1)); out = ""; quoted = 0
      for (i = 1; i <= length(raw); i++) {
        c = substr(raw, i, 1)
        if (c == "\"") { quoted = !quoted; continue }
        if (c == "\\" && i < length(raw)) { i++; out = out substr(raw, i, 1); continue }
        if (!quoted && c == ";") break
        out = out c
      }
      value = quoted ? out : trim(out)
    }
    END { printf "%s", value }
  ' "$ini"
}

# Writes KEY=VALUE into [SECTION], keeping every other line and section as they are.
ini_set() {
  local section=$1 key=$2 value=$3 escaped tmp
  # Quote the way the program writes: backslash and double quote escaped, the whole value in
  # quotes when it holds a list separator, a comment sign or spaces at either end.
  escaped=${value//\\/\\\\}
  escaped=${escaped//\"/\\\"}
  if [[ "$value" == *[\;,=]* || "$value" == [[:space:]]* || "$value" == *[[:space:]] ]]; then
    escaped="\"$escaped\""
  fi
  mkdir -p "$config_dir"
  # A new configuration file is the owner's only, as the program makes it.
  [ -f "$ini" ] || (umask 077; : >"$ini")
  tmp=$(mktemp "$config_dir/.ZeltaDB.ini.XXXXXX")
  # The line travels through the environment: awk -v would undo the backslash escapes.
  ZELTA_INI_LINE="$key=$escaped" awk -v section="$section" -v key="$key" '
    function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t\r]+$/, "", s); return s }
    BEGIN { line_out = ENVIRON["ZELTA_INI_LINE"] }
    /^[ \t]*\[/ {
      if (insec && !done) { print line_out; done = 1 }
      name = trim($0); sub(/^\[/, "", name); sub(/\].*$/, "", name)
      insec = (name == section); if (insec) seen = 1
      print; next
    }
    insec {
      eq = index($0, "=")
      if (eq > 0 && trim(substr($0, 1, eq - 1)) == key) {
        if (!done) { print line_out; done = 1 }
        next
      }
    }
    { print }
    END {
      if (!done) {
        if (!seen) { if (NR > 0) print ""; print "[" section "]" }
        print line_out
      }
    }
  ' "$ini" >"$tmp"
  chmod --reference="$ini" "$tmp" 2>/dev/null || true
  mv -f "$tmp" "$ini"
}

server=$(ini_get DB Server)
if [ -n "$server" ]; then
  log "configuration $ini names a PostgreSQL server ([DB] Server): the demo file is not needed"
else
  db_path=$(ini_get DBPath PathStr)
  if [ -z "$db_path" ]; then
    db_path="$exe_dir/DBTest.MDB"
    ini_set DBPath PathStr "$db_path"
    log "database path written to $ini: $db_path"
  elif [[ "$db_path" != /* ]]; then
    db_path="$PWD/$db_path"   # the program opens a relative path from its working folder
  fi

  if [ ! -e "$db_path" ]; then
    log "creating the demo database $db_path"
    mkdir -p "$(dirname "$db_path")"
    if ! out=$("$admin" demo "$db_path" 2>&1); then
      printf '%s\n' "$out" >&2
      echo "zelta-admin demo failed" >&2
      exit 1
    fi
    printf '%s\n' "$out" | grep -v '^demo login:' || true
    logins=$(printf '%s\n' "$out" | grep '^demo login:' || true)
    echo
    if [ -n "$logins" ]; then
      echo "演示账号 (demo logins):"
      printf '%s\n' "$logins"
    else
      echo "zelta-admin printed no demo login line; see README.md" >&2
    fi
    echo
  else
    log "database: $db_path"
  fi
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found (DISPLAY and WAYLAND_DISPLAY are empty): the program needs a desktop," >&2
  echo "or run it under a virtual one: xvfb-run -a scripts/run.sh" >&2
fi

log "starting $zelta"
exec "$zelta" "$@"
