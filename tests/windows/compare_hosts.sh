#!/usr/bin/env bash
# The Windows host and plug-in under wine against the Linux ones, on copies of the interop
# files: the same packets read, and the same bytes written by the same edits.
# Usage: compare_hosts.sh LINUX_HOST WINE64 WINDOWS_HOST INTEROP_DIR
# Exit 77 (skipped) when the Linux host or the interop folder is not there.
set -euo pipefail
linux_host=$(realpath -m "$1") wine64=$2 windows_host=$(realpath "$3") interop=$4
export WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all,err+module}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winedbg.exe=d}
[ -n "${WINEPREFIX:-}" ] || { echo "set WINEPREFIX (scripts/test-phase-windows.sh makes one)"; exit 1; }
[ -x "$linux_host" ] || { echo "no Linux host at $linux_host (build the native tree first)"; exit 77; }
compgen -G "$interop/*.mxf" >/dev/null || { echo "no interop files in $interop"; exit 77; }

work=$(mktemp -d /tmp/mxfxmp-hosts.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/linux" "$work/windows"

# Both hosts run in their own copy's folder with relative names, so outputs hold no paths
# that differ between the systems. Windows output ends its lines in CR LF.
on_linux() { (cd "$work/linux" && "$linux_host" "$@" </dev/null 2>&1); }
# Into a file, not a pipe: wine's service processes may inherit the output and outlive the run.
on_windows() {
  local rc=0
  (cd "$work/windows" && "$wine64" "$windows_host" "$@" </dev/null >"$work/wine.out" 2>&1) || rc=$?
  tr -d '\r' <"$work/wine.out"
  return $rc
}
# capture SIDE OUTPUT ARGS...: the command's output, then its exit status.
capture() {
  local side=$1 out=$2 rc=0; shift 2
  "on_$side" "$@" >"$out" || rc=$?
  echo "exit status $rc" >>"$out"
}

# The JSON names the build of each plug-in, which differs between the two trees by design.
without_build() { sed -i '/"pluginBuild": /d' "$@"; }

status=0
same() {
  local what=$1 a=$2 b=$3
  if ! cmp -s "$a" "$b"; then
    echo "DIFFERENT $what"
    diff <(head -c 4000 "$a" | cat -v) <(head -c 4000 "$b" | cat -v) | head -20 || true
    status=1
  fi
}

for source in "$interop"/*.mxf; do
  # A non-ASCII name, so the paths cross both systems' text conversions too.
  name="Ærø 🎬 $(basename "$source")"
  cp "$source" "$work/linux/$name"; cp "$source" "$work/windows/$name"
  chmod u+w "$work/linux/$name" "$work/windows/$name"

  capture linux "$work/read.linux" read "$name"
  capture windows "$work/read.windows" read "$name"
  same "read $name" "$work/read.linux" "$work/read.windows"
  capture linux "$work/json.linux" read --json "$name"
  capture windows "$work/json.windows" read --json "$name"
  without_build "$work/json.linux" "$work/json.windows"
  same "read --json $name" "$work/json.linux" "$work/json.windows"

  # The packet back with a changed title, through the whole update path (safe update).
  if on_linux read "$name" >"$work/packet.xmp" 2>/dev/null; then
    sed -i 's/Ærøskøbing Chronicles: Ep. 7/Both hosts: Ep. 7/' "$work/packet.xmp"
    cp "$work/packet.xmp" "$work/linux/packet.xmp"; cp "$work/packet.xmp" "$work/windows/packet.xmp"
    capture linux "$work/write.linux" write "$name" packet.xmp --safe
    capture windows "$work/write.windows" write "$name" packet.xmp --safe
    same "write $name (output)" "$work/write.linux" "$work/write.windows"
    same "write $name (media file)" "$work/linux/$name" "$work/windows/$name"
    same "write $name (sidecar)" "$work/linux/$name.xmp" "$work/windows/$name.xmp"
  fi

  # One edit with non-ASCII text, through the whole update path on both systems.
  edit=(set "$name" 'as11c:programmeTitle=Sæson 2 — 東京 🎬' 'as11c:seriesTitle=Both hosts')
  capture linux "$work/set.linux" "${edit[@]}"
  capture windows "$work/set.windows" "${edit[@]}"
  same "set $name (output)" "$work/set.linux" "$work/set.windows"
  same "set $name (media file)" "$work/linux/$name" "$work/windows/$name"
  if [ -e "$work/linux/$name.xmp" ] || [ -e "$work/windows/$name.xmp" ]; then
    same "set $name (sidecar)" "$work/linux/$name.xmp" "$work/windows/$name.xmp"
  fi

  capture linux "$work/reread.linux" read --json "$name"
  capture windows "$work/reread.windows" read --json "$name"
  without_build "$work/reread.linux" "$work/reread.windows"
  same "read after set, $name" "$work/reread.linux" "$work/reread.windows"
  echo "compared $name"
done
[ $status -eq 0 ] && echo "Windows and Linux hosts agree on every interop file"
exit $status
