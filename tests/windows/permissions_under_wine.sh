#!/usr/bin/env bash
# Permission errors of the Windows Host_IO, seen by an unprivileged user under wine: as root,
# wine opens read-only files read-write, so the probe runs as uid 65534 in a wine prefix of
# that user's own (when this script already runs unprivileged, as that user).
# Usage: permissions_under_wine.sh WINE64 WINESERVER HOSTIO_PROBE_EXE
set -euo pipefail
wine64=$1 wineserver=$2 probe=$3
export WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all,err+module}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winedbg.exe=d}
unset DISPLAY WAYLAND_DISPLAY

work=$(mktemp -d /tmp/mxfxmp-winperm.XXXXXX)
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
run() { "${as_user[@]}" env HOME="$work/home" WINEPREFIX="$work/prefix" "$@"; }
cleanup() {
  run "$wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/home" "$work/prefix" "$work/files"
[ ${#as_user[@]} -eq 0 ] || chown 65534:65534 "$work/home" "$work/prefix"
chmod 755 "$work" "$work/files"
# The build tree may lie below a folder only its owner may enter (a fresh clone in mktemp -d).
cp "$probe" "$work/probe.exe"; chmod 755 "$work/probe.exe"; probe=$work/probe.exe
cd "$work" # and wine wants a working directory the user may enter

files=$work/files
printf 'read only' >"$files/read-only.xmp"; chmod 444 "$files/read-only.xmp"
printf 'no access' >"$files/no-access.xmp"; chmod 000 "$files/no-access.xmp"
# The user's own file without write bits: Windows shows it with the read-only attribute.
mkdir "$files/own"; printf 'own' >"$files/own/clip.mxf.xmp"; chmod 444 "$files/own/clip.mxf.xmp"
[ ${#as_user[@]} -eq 0 ] || chown -R 65534:65534 "$files/own"

run "$wineserver" -p </dev/null >/dev/null 2>&1
run "$wine64" wineboot -i </dev/null >/dev/null 2>&1

# Drive paths, so they take the long-path prefix as a host's would.
win="Z:$files"
status=0
check() {
  local op=$1 path=$2 expected=$3 got
  got=$(run "$wine64" "$probe" "$op" "$path" </dev/null 2>&1 | tr -d '\r')
  if [ "$got" != "$expected" ]; then
    echo "FAIL $op $path: got '$got', expected '$expected'"
    status=1
  fi
}
check open-rw  "$win/read-only.xmp"      "error 112 Open, file permission error"
check open-ro  "$win/read-only.xmp"      "ok handle"
check open-ro  "$win/no-access.xmp"      "error 112 Open, file permission error"
check open-ro  "$win/missing.xmp"        "ok invalid"
check writable "$win/read-only.xmp"      "ok false"
check writable "$win/own/clip.mxf.xmp"   "ok false"
check open-rw  "$win/own/clip.mxf.xmp"   "error 112 Open, file permission error"
check writable "$win/missing.xmp"        "ok true"
check writable-probe "$win/missing.xmp"  "ok false"
check create   "$win/missing.xmp"        "error 9 Host_IO::Create, cannot create file"
check create-temp "$win/read-only.xmp"   "error 9 Host_IO::Create, cannot create file"
check delete   "$win/read-only.xmp"      "error 11 Host_IO::Delete, DeleteFileW failure"
check writable-probe "$win/own/new.xmp"  "ok true"

[ -e "$files/missing.xmp" ] && { echo "FAIL a refused create left missing.xmp"; status=1; }
[ "$(cat "$files/read-only.xmp")" = "read only" ] || { echo "FAIL read-only.xmp changed"; status=1; }
[ $status -eq 0 ] && echo "permission errors as an unprivileged user: all cases passed"
exit $status
