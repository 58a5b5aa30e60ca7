#!/usr/bin/env bash
# The C example host reads a fixture: its packet equals what mxfxmp prints, and a damaged
# argument list or a missing plug-in fails cleanly. Usage: c_host_reads.sh BIN_DIR
set -euo pipefail
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bin/mxfxmp-fixture" "$work/clip.mxf" --preset ukdpp --quiet
"$bin/c_host_example" "$bin/libmxfxmp.so" "$bin/Dictionaries" "$work/clip.mxf" >"$work/c.xmp"
env -u MXFXMP_PLUGIN -u MXFXMP_DICTIONARIES "$bin/mxfxmp" read "$work/clip.mxf" >"$work/host.xmp"
# mxfxmp ends what it prints with a line feed; the packet itself is the same text.
[ -z "$(tail -c 1 "$work/c.xmp")" ] || printf '\n' >>"$work/c.xmp"
cmp "$work/c.xmp" "$work/host.xmp"
grep -q 'as11c:programmeTitle' "$work/c.xmp" || { echo "no AS-11 values: the dictionaries lookup failed"; exit 1; }

set +e
"$bin/c_host_example" /nonexistent.so "$bin/Dictionaries" "$work/clip.mxf" 2>/dev/null
[ $? -eq 1 ] || { echo "a missing plug-in must fail with 1"; exit 1; }
"$bin/c_host_example" 2>/dev/null
[ $? -eq 2 ] || { echo "a usage error must exit 2"; exit 1; }
echo "the C host reads what mxfxmp reads"
