#!/usr/bin/env bash
# Reads a 4 GiB AS-11 file with `mxfxmp read` and with mediainfo and exiftool, and prints the
# time ratios, the bytes each one read and its peak memory. On demand only; not part of CI.
#
# Usage: bench/read_vs_peers.sh [BUILD_DIR] [SIZE]      (defaults: build-bench, 4GiB)
# Goals: mxfxmp at least 20x faster than mediainfo, under 4 MiB read, under 32 MiB peak memory.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
size=${2:-4GiB}
runs=${RUNS:-5}

. bench/common.sh
measure() { "$bin/mxfxmp-measure" --runs "$runs" -- "$@"; }

ours=$(measure "$bin/mxfxmp" read "$file")
mi=$(measure mediainfo "$file")
et=$(measure exiftool "$file")

printf '%-10s %12s %14s %12s %8s\n' tool seconds bytes_read peak_KiB status
for row in "mxfxmp:$ours" "mediainfo:$mi" "exiftool:$et"; do
  name=${row%%:*}; figs=${row#*:}
  printf '%-10s %12s %14s %12s %8s\n' "$name" "$(field seconds "$figs")" "$(field rchar "$figs")" \
    "$(field maxrss_kib "$figs")" "$(field status "$figs")"
done

t_ours=$(field seconds "$ours")
ratio() { awk -v a="$1" -v b="$t_ours" 'BEGIN { printf "%.1f", (b > 0 ? a / b : 0) }'; }
echo "mediainfo / mxfxmp: $(ratio "$(field seconds "$mi")")x   exiftool / mxfxmp: $(ratio "$(field seconds "$et")")x"

ok=1
[ "$(field status "$ours")" = 0 ] || { echo "FAIL: mxfxmp read failed"; ok=0; }
awk -v r="$(ratio "$(field seconds "$mi")")" 'BEGIN { exit !(r >= 20) }' || { echo "MISS: less than 20x faster than mediainfo"; ok=0; }
[ "$(field rchar "$ours")" -lt $((4 * 1024 * 1024)) ] || { echo "MISS: read 4 MiB or more"; ok=0; }
[ "$(field maxrss_kib "$ours")" -lt $((32 * 1024)) ] || { echo "MISS: peak memory 32 MiB or more"; ok=0; }
[ $ok = 1 ] && echo "all goals met"
