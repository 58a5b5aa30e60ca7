# Sourced by the tests that run the Linux and the Windows host on the same files under wine:
#   side_by_side_start WORKNAME TOOL... (with the script's LINUX_HOST LINUX_FIXTURE_WRITER WINE64
#   WINDOWS_HOST in "$@" after a --)
# sets linux_host, fixture, wine64, windows_host, the wine environment, a scratch folder $work
# (removed on exit, and the current folder), status and fail(). Exits 77 (skipped) when the
# native tree or one of the TOOLs is missing.
side_by_side_start() {
  local name=$1 tool
  shift
  local tools=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do tools+=("$1"); shift; done
  shift
  linux_host=$(realpath -m "$1") fixture=$(realpath -m "$2") wine64=$3 windows_host=$(realpath "$4")
  export WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all,err+module}
  export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winedbg.exe=d}
  [ -n "${WINEPREFIX:-}" ] || { echo "set WINEPREFIX (scripts/test-phase-windows.sh makes one)"; exit 1; }
  for tool in "$linux_host" "$fixture"; do [ -x "$tool" ] || { echo "no $tool (build the native tree first)"; exit 77; }; done
  for tool in "${tools[@]}"; do command -v "$tool" >/dev/null || { echo "no $tool"; exit 77; }; done
  work=$(mktemp -d "/tmp/mxfxmp-$name.XXXXXX")
  trap 'wait; rm -rf "$work"' EXIT
  cd "$work" || exit 1
  status=0
}
fail() { echo "FAIL: $*"; status=1; }
