#!/usr/bin/env bash
# Edits one AS-11 property of a 4 GiB AS-11 file with `mxfxmp set` and compares it with the
# cheapest full rewrites there are: an `ffmpeg -c copy` remux and a plain `cp` (the floor of any
# re-wrap). Prints seconds, bytes written and the ratios. On demand only; not part of CI.
#
# Usage: bench/set_vs_peers.sh [BUILD_DIR] [SIZE]      (defaults: build-bench, 4GiB)
# Goals: mxfxmp at least 100x faster than cp, and it writes no more than the header metadata
# span, the partition packs and the random index pack.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
size=${2:-4GiB}
runs=${RUNS:-5}

. bench/common.sh
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Each run stores a different title, so no run is a no-op repeat of the one before.
times=() written=0 status=0
for i in $(seq 1 "$runs"); do
  figs=$("$bin/mxfxmp-measure" -- "$bin/mxfxmp" set "$file" "as11c:programmeTitle=Benchmark title $i $RANDOM")
  times+=("$(field seconds "$figs")")
  w=$(field wchar "$figs"); [ "$w" -gt "$written" ] && written=$w
  [ "$(field status "$figs")" = 0 ] || status=1
done
t_ours=$(printf '%s\n' "${times[@]}" | median)

copy=$work/copy.mxf
cp_figs=$("$bin/mxfxmp-measure" -- cp "$file" "$copy"); rm -f "$copy"
ff_figs="seconds=0 wchar=0 status=127"
ff_note=""
if command -v ffmpeg >/dev/null; then
  ff_figs=$("$bin/mxfxmp-measure" -- sh -c 'exec ffmpeg -v quiet -y -i "$1" -map 0 -c copy -f mxf "$2"' sh "$file" "$copy")
  # The fixture's essence is dummy data: when the remux gives up part-way its time is no floor.
  if [ ! -s "$copy" ] || [ "$(stat -c %s "$copy")" -lt $(( $(stat -c %s "$file") / 2 )) ]; then
    ff_note=" (remux failed on the dummy essence; time not comparable)"
  fi
  rm -f "$copy"
fi

printf '%-12s %12s %16s %8s\n' tool seconds bytes_written status
printf '%-12s %12s %16s %8s\n' "mxfxmp set" "$t_ours" "$written" "$status"
printf '%-12s %12s %16s %8s\n' "cp" "$(field seconds "$cp_figs")" "$(field wchar "$cp_figs")" "$(field status "$cp_figs")"
printf '%-12s %12s %16s %8s\n' "ffmpeg copy" "$(field seconds "$ff_figs")" "$(field wchar "$ff_figs")" "$(field status "$ff_figs")"
ratio() { awk -v a="$1" -v b="$t_ours" 'BEGIN { printf "%.0f", (b > 0 ? a / b : 0) }'; }
echo "cp / mxfxmp set: $(ratio "$(field seconds "$cp_figs")")x   ffmpeg / mxfxmp set: $(ratio "$(field seconds "$ff_figs")")x$ff_note"

ok=1
[ "$status" = 0 ] || { echo "FAIL: mxfxmp set failed"; ok=0; }
awk -v r="$(ratio "$(field seconds "$cp_figs")")" 'BEGIN { exit !(r >= 100) }' || { echo "MISS: less than 100x faster than cp"; ok=0; }
# The fixture's header metadata span, packs and RIP together are well under 1 MiB; the host's
# own summary says exactly which bytes it wrote.
[ "$written" -le $((1024 * 1024)) ] || { echo "MISS: wrote $written bytes (over 1 MiB)"; ok=0; }
[ $ok = 1 ] && echo "all goals met"
