#!/usr/bin/env bash
# Cross-builds the Windows tree (build-win/) with mingw-w64 and runs its tests under wine64.
# Called by scripts/test.sh after the native phases; runs alone too.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}

wine64=$(command -v wine64 || true)
[ -n "$wine64" ] || wine64=/usr/lib/wine/wine64
wineserver=$(command -v wineserver || true)
[ -n "$wineserver" ] || wineserver=/usr/lib/wine/wineserver64
for tool in x86_64-w64-mingw32-g++-posix "$wine64" "$wineserver"; do
  command -v "$tool" >/dev/null || { echo "windows phase: $tool missing (scripts/deps.sh test installs it)"; exit 1; }
done

started=$SECONDS
# A fresh prefix per run (it is large, and must belong to the user running wine).
prefix=$(mktemp -d /tmp/mxfxmp-wine.XXXXXX)
export WINEPREFIX=$prefix WINEARCH=win64
# Quiet, but keep missing-DLL errors visible (they would otherwise exit 53 silently).
export WINEDEBUG=-all,err+module
# No mono/gecko install attempts; winedbg disabled, or a crashing test would exit 0.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  "$wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$prefix"
}
trap cleanup EXIT

# Persistent server and an initialised prefix before anything runs under wine: wine's service
# processes started by a first program would inherit its pipes and hang test discovery.
"$wineserver" -p </dev/null >/dev/null 2>&1
"$wine64" wineboot -i </dev/null >/dev/null 2>&1
# -O2 as the native GCC tree (-O3 brings GCC 12's false -Wrestrict alarms), without debug
# information: the static executables link much faster. A unity build, as the GCC tree.
cmake -S . -B build-win -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_UNITY_BUILD=ON \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DMXFXMP_WERROR=ON >/dev/null
cmake --build build-win -j "$jobs" </dev/null
built=$SECONDS

ctest --test-dir build-win -j "$jobs" --output-on-failure --timeout 300 </dev/null
echo "windows phase: wine prefix and build $((built - started)) s, wine tests $((SECONDS - built)) s"
