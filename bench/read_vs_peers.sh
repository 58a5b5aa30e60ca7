#!/usr/bin/env bash
# `mxfxmp read` on files with the layouts of real deliveries (a 4 MiB + 8 KiB header reserve after
# the metadata, index in the footer, RIP; and the other layouts of the fixture writer), against the
# peers that read the same metadata: time ratios, bytes read (the plug-in library and the
# dictionaries included), opens of the file, header metadata parses and peak memory, each with its
# goal. On demand only; SMOKE=1 is the quick check that the script still works.
#
# Usage: bench/read_vs_peers.sh [TARGET...]   (default: all)
#   TARGET: SIZE[:LAYOUT] (1GiB, 4GiB:kag512; layouts delivery kag512 bodies single-pass
#   both-copies), "delivery" (the real delivery file beside the project), "all" or a path.
#   BUILD=build-bench (tree), RUNS=10 (timed runs per command), SMOKE=1 (one run, tiny fixture).
# Needs hyperfine, strace, mediainfo, exiftool: scripts/deps.sh bench.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build-bench}
. bench/common.sh
need mediainfo exiftool
[ $# -gt 0 ] || set -- all
[ "$smoke" = 1 ] && set -- 1MiB
mapfile -t targets < <(expand_targets "$@")

machine_line
echo "Commit: $(git rev-parse --short HEAD 2>/dev/null || echo unknown)"
no_dumper="no independent AS-11 dumper is packaged in Debian; of the tools here only mediainfo prints AS-11 values"
echo "Peers: mediainfo (--Output=XML, text, --ParseSpeed=0), exiftool (prints no AS-11 value). The fastest"
echo "peer AS-11 dumper is not measurable here: $no_dumper."

for target in "${targets[@]}"; do
  target_label=
  file=$(target_file "$target") || { echo failed >>"$work/failures"; continue; }
  target_label=$target
  # Nothing of a sidecar may hide the file's own metadata (fixtures only: the delivery file is read-only).
  [ -w "$file" ] && rm -f "$file.xmp"
  echo
  echo "== $target, $(basename "$file"): $(describe_layout "$file")"

  t_ours=$(median_seconds -- "$bin/mxfxmp" read "$file")
  t_xml=$(median_seconds -- mediainfo --Output=XML "$file")
  t_fast=$(median_seconds -- mediainfo --ParseSpeed=0 "$file")
  t_exif=$(median_seconds -- exiftool "$file")

  io=$(trace_io "$file" "$bin/mxfxmp" read "$file")
  [ "$(field status "$io")" = 0 ] || echo "  FAILED: mxfxmp read: $(head -3 "$work/trace.stderr")"
  grep -q 'as11c:' "$work/trace.stdout" ||
    { echo "  FAILED: mxfxmp read printed no AS-11 property"; echo failed >>"$work/failures"; }
  rss=$(peak_kib "$bin/mxfxmp" read "$file")
  stats=$(plugin_stats "$bin/mxfxmp" read "$file")
  parses=$(field metadata-parses "$stats")

  r_xml=$(ratio "$t_xml" "$t_ours")
  header_row
  row "read time vs MediaInfo --Output=XML" "$(ms "$t_ours")" "$(ms "$t_xml")" "${r_xml}x" ">= 20x faster" \
    "$(verdict ratio_at_least "$t_xml" "$t_ours" 20)"
  row "read time vs fastest peer AS-11 dumper" "$(ms "$t_ours")" "none here" "" "not slower" "not measurable here"
  row "  vs mediainfo --ParseSpeed=0 (its fastest)" "$(ms "$t_ours")" "$(ms "$t_fast")" "$(ratio "$t_fast" "$t_ours")x" "" ""
  row "  vs exiftool (prints no AS-11)" "$(ms "$t_ours")" "$(ms "$t_exif")" "$(ratio "$t_exif" "$t_ours")x" "" ""
  row "bytes read, all files" "$(kib "$(field read_total "$io")")" "" "" "<= 512 KiB" \
    "$(verdict at_most "$(field read_total "$io")" $((512 * 1024)))"
  row "  of them the MXF file: host / plug-in" \
    "$(kib "$(field read_mxf_host "$io")") / $(kib "$(field read_mxf_plugin "$io")")" "" "" "" ""
  row "  the plug-in's own count (MXFXMP_STATS)" "$(kib "$(field bytes-read "$stats")")" "" "" "" ""
  row "  the plug-in library" "$(kib "$(field read_plugin "$io")")" "" "" "" ""
  row "  the dictionaries" "$(kib "$(field read_dict "$io")")" "" "" "" ""
  row "  everything else (libraries, locale)" "$(kib "$(field read_other "$io")")" "" "" "" ""
  row "opens of the MXF file: host / check / work" \
    "$(field opens_host "$io") / $(field opens_plugin_check "$io") / $(field opens_plugin_work "$io")" "" "" \
    "work: 1" "$(verdict [ "$(field opens_plugin_work "$io")" = 1 ])"
  row "  plug-in's count: work / checks" "$(field opens "$stats") / $(field checks "$stats")" \
    "strace: $(field opens_plugin_work "$io") / $(field opens_plugin_check "$io")" "" "" ""
  row "header metadata parses (MXFXMP_STATS)" "$parses" "" "" "1" \
    "$( [ "$parses" = n/a ] && echo "not counted" || verdict [ "$parses" = 1 ])"
  row "syncs (a read makes none)" "$(( $(field syncs_mxf "$io") + $(field syncs_sidecar "$io") ))" "" "" "0" \
    "$(verdict [ "$(( $(field syncs_mxf "$io") + $(field syncs_sidecar "$io") ))" = 0 ])"
  row "peak RSS" "$(mib "$rss")" "" "" "< 32 MiB" "$(verdict at_most "$rss" $((32 * 1024 - 1)))"
done

finish
