#!/usr/bin/env bash
# `mxfxmp set` of one title on files with the layouts of real deliveries: its time, the bytes it
# read and wrote (per file: the MXF file, the sidecar, the journal), what the MXF file holds
# afterwards (a byte comparison with a copy taken before), how often it opened the file, how often
# it parsed the header metadata, whether the file was synced before the success message, what the
# journal and the syncs cost, and its peak memory, each with its goal. On demand only; SMOKE=1 is
# the quick check that the script still works.
#
# Usage: bench/set_vs_peers.sh [TARGET...]   (default: all)
#   TARGET as for bench/read_vs_peers.sh; every target is updated on a sparse copy.
#   BUILD=build-bench, RUNS=10, SMOKE=1; REWRAP=1 also times a full copy of the file (cp, the
#   floor of any re-wrap; it writes the whole file to disk).
# Needs hyperfine, strace, mediainfo, eatmydata: scripts/deps.sh bench.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build-bench}
. bench/common.sh
need mediainfo eatmydata
[ $# -gt 0 ] || set -- all
[ "$smoke" = 1 ] && set -- 1MiB
mapfile -t targets < <(expand_targets "$@")

machine_line
echo "Commit: $(git rev-parse --short HEAD 2>/dev/null || echo unknown)"
title=as11c:programmeTitle
set_title() { "$bin/mxfxmp" set "$1" "$title=$2" >/dev/null 2>&1; }

for target in "${targets[@]}"; do
  target_label=
  source_file=$(target_file "$target") || { echo failed >>"$work/failures"; continue; }
  target_label=$target
  file=$work/set_$(basename "$source_file")
  before=$work/before_$(basename "$source_file")
  cp --sparse=always "$source_file" "$file" && chmod u+w "$file"
  rm -f "$file.xmp" "$file.mxfxmp-journal" "$file.mxfxmp-backup"
  echo
  echo "== $target, $(basename "$source_file") (updated on a copy): $(describe_layout "$file")"

  # Every timed run is a real change: the prepare step puts the other title back.
  prepare=$(printf '%q ' "$bin/mxfxmp" set "$file" "$title=Prepared title 1")
  # With and without its syncs (eatmydata makes them no-ops): timed in alternating rounds, so that
  # the load of a shared machine, which drifts over a minute, weighs on both alike.
  rounds=4
  [ "$smoke" = 1 ] && rounds=1
  with=() without=()
  for ((round = 0; round < rounds; round++)); do
    with+=("$(runs=$(( runs / rounds > 2 ? runs / rounds : 2 )) median_seconds --prepare "$prepare" -- \
      "$bin/mxfxmp" set "$file" "$title=Benchmark title 2")")
    without+=("$(runs=$(( runs / rounds > 2 ? runs / rounds : 2 )) median_seconds --prepare "$prepare" -- \
      eatmydata "$bin/mxfxmp" set "$file" "$title=Benchmark title 2")")
  done
  t_ours=$(median_of "${with[@]}")
  t_nosync=$(median_of "${without[@]}")

  set_title "$file" "Prepared title 1"
  map_before=$("$bin/mxfxmp-klvmap" "$file")
  cp --sparse=always "$file" "$before"
  io=$(trace_io "$file" "$bin/mxfxmp" set "$file" "$title=Traced title 3")
  message=$(tail -1 "$work/trace.stdout")
  diff=$("$bin/mxfxmp-diffspans" "$before" "$file")
  map_after=$("$bin/mxfxmp-klvmap" "$file")
  rm -f "$before"
  read_back=$("$bin/mxfxmp" read "$file" 2>/dev/null | grep -c "Traced title 3")
  mi_back=$(mediainfo --Output=XML "$file" 2>/dev/null | grep -c "<ProgrammeTitle>Traced title 3<")

  set_title "$file" "Prepared title 1"
  rss=$(peak_kib "$bin/mxfxmp" set "$file" "$title=Measured title 4")
  set_title "$file" "Prepared title 1"
  stats=$(plugin_stats "$bin/mxfxmp" set "$file" "$title=Counted title 5")
  parses=$(field metadata-parses "$stats")

  [ "$(field status "$io")" = 0 ] || echo "  FAILED: mxfxmp set: $(head -3 "$work/trace.stderr")"
  [ "$read_back" -gt 0 ] && [ "$mi_back" -gt 0 ] || {
    echo "  FAILED: the new title is not what mxfxmp read ($read_back) and mediainfo ($mi_back) find"
    echo failed >>"$work/failures"
  }

  # What the update may write: the new metadata of every copy, its fill's key and length, and the
  # old metadata bytes that became fill; plus the sidecar.
  sidecar=$(stat -c %s "$file.xmp" 2>/dev/null || echo 0)
  allowed=$(paste <(grep '^partition=' <<<"$map_before") <(grep '^partition=' <<<"$map_after") |
    awk -v sidecar="$sidecar" '{
      for (i = 1; i <= NF; i++) { split($i, kv, "="); if (i <= NF / 2) b[kv[1]] = kv[2]; else a[kv[1]] = kv[2] }
      if (a["metadata"] > 0) allowed += a["metadata"] + 25 + (b["metadata"] > a["metadata"] ? b["metadata"] - a["metadata"] : 0)
    } END { print allowed + sidecar }')
  written=$(( $(field written_mxf "$io") + $(field written_sidecar "$io") ))
  written_all=$(( written + $(field written_journal "$io") ))
  span=0
  [ "$(field first "$diff")" -ge 0 ] && span=$(( $(field last "$diff") - $(field first "$diff") + 1 ))

  header_row
  row "set time (one title, in place)" "$(ms "$t_ours")" "" "" "" ""
  row "bytes read, all files" "$(kib "$(field read_total "$io")")" "" "" "<= 1 MiB" \
    "$(verdict at_most "$(field read_total "$io")" $((1024 * 1024)))"
  row "  of them the MXF file: host / plug-in" \
    "$(kib "$(field read_mxf_host "$io")") / $(kib "$(field read_mxf_plugin "$io")")" "" "" "" ""
  row "  the plug-in's own count (MXFXMP_STATS)" "$(kib "$(field bytes-read "$stats")")" "" "" "" ""
  row "  the plug-in library + dictionaries" "$(kib $(( $(field read_plugin "$io") + $(field read_dict "$io") )))" "" "" "" ""
  row "bytes written: MXF file + sidecar" "$(kib "$written")" "" "" "<= $(kib "$allowed")" \
    "$(verdict at_most "$written" "$allowed")"
  row "  the MXF file, in how many writes" "$(kib "$(field written_mxf "$io")"), $(field mxf_writes "$io")" "" "" "" ""
  row "  the sidecar" "$(kib "$(field written_sidecar "$io")")" "" "" "" ""
  row "  the journal" "$(kib "$(field written_journal "$io")")" "" "" "" ""
  row "MXF bytes that differ afterwards" "$(field differing "$diff")" "" "" "" ""
  row "  first to last differing byte" "$(kib "$span")" "" "" "" ""
  row "MXF file size unchanged" "$( [ "$(field size_before "$diff")" = "$(field size_after "$diff")" ] && echo yes || echo no)" \
    "" "" "yes (in place)" "$(verdict [ "$(field size_before "$diff")" = "$(field size_after "$diff")" ])"
  row "opens of the MXF file: host / check / work" \
    "$(field opens_host "$io") / $(field opens_plugin_check "$io") / $(field opens_plugin_work "$io")" "" "" \
    "work: 1" "$(verdict [ "$(field opens_plugin_work "$io")" = 1 ])"
  row "  of them for writing" "$(field opens_for_write "$io")" "" "" "" ""
  row "  plug-in's count: work / checks" "$(field opens "$stats") / $(field checks "$stats")" \
    "strace: $(field opens_plugin_work "$io") / $(field opens_plugin_check "$io")" "" "" ""
  row "header metadata parses (MXFXMP_STATS)" "$parses" "" "" "1" \
    "$( [ "$parses" = n/a ] && echo "not counted" || verdict [ "$parses" = 1 ])"
  row "syncs: MXF / sidecar / journal / folder" \
    "$(field syncs_mxf "$io")/$(field syncs_sidecar "$io")/$(field syncs_journal "$io")/$(field syncs_folder "$io")" "" "" "" ""
  row "MXF synced before the success message" "$(field synced_before_message "$io")" "" "" "yes" \
    "$(verdict [ "$(field synced_before_message "$io")" = yes ])"
  # The cost of crash safety: the same update without syncs (eatmydata), and the journal's bytes
  # on top of what the update itself writes.
  r_sync=$(ratio "$t_ours" "$t_nosync")
  r_bytes=$(ratio "$written_all" "$written")
  row "set time with syncs vs without (eatmydata)" "$(ms "$t_ours")" "$(ms "$t_nosync")" "${r_sync}x" "<= 2x" \
    "$(verdict ratio_at_most "$t_ours" "$t_nosync" 2)"
  row "  time in journal calls + syncs (strace -T)" \
    "$(ms "$(field journal_seconds "$io")") + $(ms "$(field sync_seconds "$io")")" "" "" "" ""
  row "bytes written with the journal vs without" "$(kib "$written_all")" "$(kib "$written")" "${r_bytes}x" "<= 2x" \
    "$(verdict ratio_at_most "$written_all" "$written" 2)"
  row "peak RSS" "$(mib "$rss")" "" "" "< 32 MiB" "$(verdict at_most "$rss" $((32 * 1024 - 1)))"
  echo "  message: $message"

  if [ "${REWRAP:-0}" = 1 ]; then
    copy=$work/rewrap_copy.mxf
    t_cp=$(runs=3 median_seconds --prepare "rm -f $copy" -- cp --sparse=never "$file" "$copy")
    rm -f "$copy"
    row "vs a full copy of the file (cp)" "$(ms "$t_ours")" "$(ms "$t_cp")" "$(ratio "$t_cp" "$t_ours")x" \
      ">= 100x faster" "$(verdict ratio_at_least "$t_cp" "$t_ours" 100)"
  fi
  rm -f "$file" "$file.xmp"
done

finish
