#!/usr/bin/env bash
# Builds and runs every test: a GCC tree, a Clang ASan+UBSan tree, a short fuzz run
# and, where the tool chain exists, the Windows DLL under wine.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${JOBS:-$(nproc)}

scripts/deps.sh test

phase() { printf '\n==== %s ====\n' "$*"; }

phase "GCC build and tests"
# Line tables only (-g1): failures still point at lines, and GCC compiles the test tree in
# about two thirds of the time full debug information takes. A unity build (a target's files
# compiled as one) halves it again; the sanitizer tree below compiles every file alone, so each
# still has to stand on its own includes.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ \
  -DCMAKE_C_COMPILER=gcc -DMXFXMP_WERROR=ON -DCMAKE_UNITY_BUILD=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 600 </dev/null

phase "Clang ASan+UBSan build and tests"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_COMPILER=clang -DMXFXMP_WERROR=ON -DMXFXMP_SANITIZE=ON -DMXFXMP_FUZZ=ON >/dev/null
cmake --build build-asan -j "$jobs"
# intercept_tls_get_addr=0: Clang 14's LeakSanitizer guesses the extent of a dlopen'd library's
# thread-local block from its address and, for one that lands 16 bytes past a page (libgnutls,
# loaded with libcurl under the plug-in), scans a range that is not there and crashes at exit.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure --timeout 900 </dev/null

for extra in scripts/test-phase-*.sh; do
  [ -e "$extra" ] || continue
  phase "$(basename "$extra" .sh)"
  bash "$extra"
done
echo "all test phases passed"
