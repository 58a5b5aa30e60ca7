#!/usr/bin/env bash
# `mxfxmp read` on files with the layout of real deliveries (a 4 MiB + 8 KiB header reserve after
# the metadata, index in the footer, RIP), against the peers that read the same metadata: time
# ratios, bytes read (the plug-in library and the dictionaries included), opens of the file and
# peak memory, each with its goal. On demand only; not part of CI.
#
# Usage: bench/read_vs_peers.sh [TARGET...]   (default: 1GiB 4GiB delivery)
#   TARGET: a size (a delivery-layout fixture with that much essence, PRESET=delivery-... for
#   another layout), "delivery" (the real delivery file beside the project) or a path.
#   BUILD=build-bench (tree), RUNS=10 (timed runs per command).
# Needs hyperfine, strace, mediainfo, exiftool: scripts/deps.sh bench.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build-bench}
. bench/common.sh
[ $# -gt 0 ] || set -- 1GiB 4GiB delivery

machine_line
echo "No AS-11 dumper of the independent tool that wrote the delivery file is packaged in Debian; of"
echo "the tools here only mediainfo prints AS-11 values (exiftool and ffprobe print none), so its"
echo "fastest text form stands for the fastest peer dumper."

for target in "$@"; do
  file=$(target_file "$target") || { missed=$((missed + 1)); continue; }
  # Nothing of a sidecar may hide the file's own metadata (fixtures only: the delivery file is read-only).
  [ -w "$file" ] && rm -f "$file.xmp"
  echo
  echo "== $(basename "$file"): $(describe_layout "$file")"

  t_ours=$(median_seconds -- "$bin/mxfxmp" read "$file")
  t_xml=$(median_seconds -- mediainfo --Output=XML "$file")
  t_text=$(median_seconds -- mediainfo "$file")
  t_fast=$(median_seconds -- mediainfo --ParseSpeed=0 "$file")
  fastest=$t_text fastest_name="mediainfo (text)"
  if awk -v a="$t_fast" -v b="$t_text" 'BEGIN { exit !(a < b) }'; then
    fastest=$t_fast fastest_name="mediainfo --ParseSpeed=0"
  fi
  t_exif=nan
  command -v exiftool >/dev/null && t_exif=$(median_seconds -- exiftool "$file")

  io=$(trace_io "$file" "$bin/mxfxmp" read "$file")
  rss=$(peak_kib "$bin/mxfxmp" read "$file")
  parses=$(metadata_parses "$bin/mxfxmp" read "$file")
  [ "$(field status "$io")" = 0 ] || { echo "  FAIL: mxfxmp read failed: $(head -3 "$work/trace.stderr")"; missed=$((missed + 1)); }
  grep -q 'as11c:' "$work/trace.stdout" || { echo "  FAIL: mxfxmp read printed no AS-11 property"; missed=$((missed + 1)); }

  r_xml=$(ratio "$t_xml" "$t_ours")
  r_fast=$(ratio "$fastest" "$t_ours")
  header_row
  row "read time vs MediaInfo --Output=XML" "$(ms "$t_ours")" "$(ms "$t_xml")" "${r_xml}x" ">= 20x faster" \
    "$(verdict at_least "$r_xml" 20)"
  row "read time vs fastest AS-11 dumper here" "$(ms "$t_ours")" "$fastest_name $(ms "$fastest")" "${r_fast}x" \
    "not slower (>= 1x)" "$(verdict at_least "$r_fast" 1)"
  row "read time vs exiftool (prints no AS-11)" "$(ms "$t_ours")" "$(ms "$t_exif")" "$(ratio "$t_exif" "$t_ours")x" "-" ""
  row "bytes read, all files" "$(kib "$(field read_total "$io")")" "" "" "<= 512 KiB" \
    "$(verdict at_most "$(field read_total "$io")" $((512 * 1024)))"
  row "  of them the MXF file" "$(kib "$(field read_mxf "$io")")" "" "" "" ""
  row "  the plug-in library" "$(kib "$(field read_plugin "$io")")" "" "" "" ""
  row "  the dictionaries" "$(kib "$(field read_dict "$io")")" "" "" "" ""
  row "  everything else (libraries, locale)" "$(kib "$(field read_other "$io")")" "" "" "" ""
  row "opens of the MXF file: host / plug-in" \
    "$(field opens_host "$io") / $(( $(field opens_plugin_check "$io") + $(field opens_plugin_work "$io") ))" "" "" \
    "plug-in: check + 1" "$(verdict at_most "$(field opens_plugin_work "$io")" 1)"
  row "header metadata parses" "$parses" "" "" "1" \
    "$( [ "$parses" = n/a ] && echo "not counted" || verdict at_most "$parses" 1)"
  row "peak RSS" "$(mib "$rss")" "" "" "< 32 MiB" "$(verdict at_most "$rss" $((32 * 1024 - 1)))"
done

echo
if [ "$missed" -eq 0 ]; then echo "all goals met"; else echo "$missed goal(s) missed or failed"; fi
