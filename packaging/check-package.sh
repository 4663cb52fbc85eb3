#!/usr/bin/env bash
# Builds the Debian package from a built tree and checks it as a user's machine would meet it:
# its control data and contents, the desktop entry and the AppStream data, and, unpacked into
# a temporary root, the installed zelta-admin (demo, check) and the program up to its login
# window with no database configured.
#   packaging/check-package.sh BUILD_DIR
# Exit 77 (skipped) when the Debian tools are missing or on the PostgreSQL pass of the suite,
# which has nothing to add here.
set -euo pipefail

build_dir=$(cd "${1:?usage: check-package.sh BUILD_DIR}" && pwd)
if [ -n "${ZELTA_TEST_PG:-}" ]; then
  echo "package checked on the SQLite pass only"; exit 77
fi
for tool in cpack dpkg-deb desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null 2>&1 || { echo "missing $tool: skipped"; exit 77; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zelta-package.XXXXXX")
trap 'rm -rf -- "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The package of the build tree, made in a folder of its own so parallel runs do not meet.
cpack --config "$build_dir/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$work"/out/zelta_*_amd64.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no zelta_<version>_amd64.deb made"
echo "built $(basename "$deb")"

info=$(dpkg-deb --info "$deb")
for field in "Package: zelta" "Architecture: amd64" "Section:" "Depends:"; do
  grep -q "$field" <<<"$info" || fail "control lacks '$field'"
done
depends=$(sed -n 's/^ *Depends: //p' <<<"$info")
for dep in libqt6core6 libqt6gui6 libqt6widgets6 libqt6sql6 libsodium libzip \
           libxlsxwriter libqt6sql6-sqlite libqt6sql6-psql fonts-noto-cjk; do
  grep -q "$dep" <<<"$depends" || fail "Depends lacks $dep: $depends"
done

contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for path in ./usr/bin/zelta ./usr/bin/zelta-admin ./usr/bin/zelta-web ./usr/lib/systemd/system/zelta-web.service \
            ./usr/share/zelta/help/index.html \
            ./usr/share/applications/org.zelta.Zelta.desktop \
            ./usr/share/metainfo/org.zelta.Zelta.metainfo.xml \
            ./usr/share/icons/hicolor/scalable/apps/org.zelta.Zelta.svg \
            ./usr/share/icons/hicolor/48x48/apps/org.zelta.Zelta.png \
            ./usr/share/icons/hicolor/256x256/apps/org.zelta.Zelta.png \
            ./usr/share/man/man1/zelta-admin.1.gz ./usr/share/man/man1/zelta.1.gz; do
  grep -qxF "$path" <<<"$contents" || fail "package lacks $path"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/org.zelta.Zelta.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.zelta.Zelta.metainfo.xml" >"$work/as.log" 2>&1 \
  || { cat "$work/as.log" >&2; fail "AppStream data"; }
gzip -t "$root/usr/share/man/man1/zelta-admin.1.gz" || fail "man page"

# The installed tool, on a file of its own.
export ZELTA_CONFIG_DIR="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$ZELTA_CONFIG_DIR" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset ZELTA_DB_PASSWORD
"$root/usr/bin/zelta-admin" demo "$work/demo.db" | grep -q "demo login: admin" || fail "zelta-admin demo"
"$root/usr/bin/zelta-admin" check "$work/demo.db" | grep -q "no violations" || fail "zelta-admin check"

# The installed program, offscreen, with no database configured: it must come up to its
# login window (still running when the time is up) with the default in the user's data folder.
set +e
QT_QPA_PLATFORM=offscreen ZELTA_SPLASH_MS=0 timeout 15 "$root/usr/bin/zelta" >"$work/zelta.log" 2>&1
rc=$?
set -e
[ $rc -eq 124 ] || { cat "$work/zelta.log" >&2; fail "the installed program ended with $rc before its login window"; }
grep -q "PathStr=.*$XDG_DATA_HOME/zelta/DBTest.MDB" "$ZELTA_CONFIG_DIR/ZeltaDB.ini" \
  || { cat "$ZELTA_CONFIG_DIR/ZeltaDB.ini" >&2; fail "default database not in the user's data folder"; }

# The installed browser pages on the demo file: they come up and serve the login page.
printf '[DBPath]\nPathStr=%s\n' "$work/demo.db" >"$ZELTA_CONFIG_DIR/ZeltaDB.ini"
"$root/usr/bin/zelta-web" --listen 127.0.0.1:0 >"$work/web.log" 2>&1 &
web=$!
port=
for _ in $(seq 50); do
  port=$(sed -n 's/.*http:\/\/127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/web.log")
  [ -n "$port" ] && break
  sleep 0.2
done
[ -n "$port" ] || { kill "$web"; cat "$work/web.log" >&2; fail "zelta-web did not start"; }
exec 3<>"/dev/tcp/127.0.0.1/$port"
printf 'GET /login HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n' >&3
answer=$(cat <&3)
exec 3<&-
kill "$web"
wait "$web" || true
grep -q "200 OK" <<<"$answer" && grep -q "用户登录" <<<"$answer" || fail "zelta-web login page"
echo "package checks passed"
