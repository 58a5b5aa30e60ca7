#!/usr/bin/env bash
# The Windows host's batch work under wine, judged by readers of its own: a sheet from
# `read --csv` is the one the Linux host prints (Python's csv module reads it), a sheet edited by
# Python reaches the files (MediaInfo reads the titles), a sheet given back changes no byte;
# `set --from` copies a master's title; `--if` passes over the files that do not match and counts
# them; `read --text` lines; names from stdin separated by NUL (-0); a name with a non-ASCII
# letter is shown as it is and one with a control character as \xHH.
# Usage: batch_under_wine.sh LINUX_HOST LINUX_FIXTURE_WRITER WINE64 WINDOWS_HOST
# Exit 77 (skipped) when the Linux tools, python3 or mediainfo are not there.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/side_by_side.sh"
side_by_side_start winbatch python3 mediainfo cmp -- "$@"
# Output into files, not pipes: wine's service processes may inherit a pipe and outlive the run.
# stdout stays as the program wrote it (a CSV's CRLF is its own); stderr loses wine's CRs.
on_windows() { # STDIN ARGS...
  local input=$1 rc=0
  shift
  env -u MXFXMP_PLUGIN -u MXFXMP_DICTIONARIES "$wine64" "$windows_host" "$@" <"$input" >"$work/out" 2>"$work/err.raw" || rc=$?
  tr -d '\r' <"$work/err.raw" >"$work/err"
  return $rc
}
title_of() { mediainfo "$1" | sed -n 's/^Programme Title *: //p' | head -1; }

mkdir files
"$fixture" --quiet --preset ukdpp files/a.mxf || exit 1
"$fixture" --quiet --preset ukdpp "files/Ærø b.mxf" || exit 1
"$fixture" --quiet --preset ukdpp master.mxf || exit 1
"$linux_host" set -q master.mxf "as11c:programmeTitle=The Master, Part 1" "as11u:synopsis=From the master." >/dev/null ||
  fail "Linux set of the master"

# The sheet: the same bytes as the Linux host's, and Python reads a row per file.
(cd files && "$linux_host" read --csv a.mxf "Ærø b.mxf" >"$work/linux.csv" 2>/dev/null) || fail "Linux read --csv"
(cd files && on_windows /dev/null read --csv a.mxf "Ærø b.mxf") || fail "Windows read --csv: $(cat err)"
cp out windows.csv
cmp -s linux.csv windows.csv || fail "read --csv differs from the Linux host's: $(cmp linux.csv windows.csv)"
python3 - windows.csv <<'PY' || fail "Python's csv module does not read the Windows host's sheet"
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1], newline='', encoding='utf-8')))
assert [r['SourceFile'] for r in rows] == ['a.mxf', 'Ærø b.mxf'], rows
assert all(r['as11c:programmeTitle'] for r in rows), rows
PY

# Given back unedited it changes no byte; edited by Python it reaches both files.
cp files/a.mxf a.before
cp windows.csv files/sheet.csv
on_windows /dev/null set --csv files/sheet.csv || fail "Windows set --csv of its own sheet: $(cat err)"
cmp -s files/a.mxf a.before || fail "a sheet given back changed files/a.mxf"
python3 - windows.csv files/sheet.csv <<'PY' || fail "editing the sheet"
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1], newline='', encoding='utf-8')))
for i, r in enumerate(rows):
    r['as11c:programmeTitle'] = f'Sheet title {i}, with a comma'
with open(sys.argv[2], 'w', newline='', encoding='utf-8-sig') as f:  # BOM and CRLF, as spreadsheets write
    w = csv.DictWriter(f, fieldnames=rows[0].keys())
    w.writeheader()
    w.writerows(rows)
PY
on_windows /dev/null set --csv files/sheet.csv || fail "Windows set --csv: $(cat err)"
[ "$(title_of files/a.mxf)" = "Sheet title 0, with a comma" ] || fail "MediaInfo: a.mxf holds '$(title_of files/a.mxf)'"
[ "$(title_of "files/Ærø b.mxf")" = "Sheet title 1, with a comma" ] ||
  fail "MediaInfo: Ærø b.mxf holds '$(title_of "files/Ærø b.mxf")'"

# A sheet on stdin whose cell holds a CR LF line break stores what the Linux host stores from it:
# both files end byte for byte alike. One holding a Ctrl-Z byte is read to its end, and refused
# for that character as the Linux host refuses it.
cp files/a.mxf stdin-linux.mxf && cp files/a.mxf stdin-windows.mxf
printf 'SourceFile,as11u:synopsis\r\nstdin-windows.mxf,"Line one\r\nline two"\r\n' >windows-sheet.csv
sed 's/stdin-windows/stdin-linux/' windows-sheet.csv >linux-sheet.csv
"$linux_host" set -q --csv - <linux-sheet.csv >/dev/null 2>&1 || fail "Linux set --csv -"
on_windows windows-sheet.csv set -q --csv - || fail "Windows set --csv -: $(cat err)"
cmp -s stdin-linux.mxf stdin-windows.mxf || fail "a sheet on stdin stored other bytes than the Linux host's"
cmp -s stdin-linux.mxf.xmp stdin-windows.mxf.xmp || fail "a sheet on stdin left another sidecar than the Linux host's"
printf 'SourceFile,as11u:synopsis\r\nstdin-windows.mxf,"before \032 after"\r\n' >ctrl-z.csv
on_windows ctrl-z.csv set -q --csv -
[ $? = 2 ] && grep -q '(stdin):2, column 2 (as11u:synopsis): Property value holds control character 26' err ||
  fail "a Ctrl-Z in a sheet on stdin: $(cat err)"

# --if chooses by value and counts the others; --from copies the master's title onto the one.
on_windows /dev/null read --json --if "as11c:programmeTitle ~ '^Sheet title 1'" files/a.mxf "files/Ærø b.mxf" ||
  fail "Windows read --if: $(cat err)"
python3 -c "import json,sys; d=json.load(open('out', encoding='utf-8')); assert [o['SourceFile'] for o in d] == ['files/Ærø b.mxf'], d" ||
  fail "read --if gave: $(head -c 300 out)"
grep -q "1 file read, 0 failed, 1 not matching" err || fail "read --if count: $(cat err)"
on_windows /dev/null set --from master.mxf --if "as11c:programmeTitle ~ ' 0,'" files/a.mxf "files/Ærø b.mxf" ||
  fail "Windows set --from: $(cat err)"
[ "$(title_of files/a.mxf)" = "The Master, Part 1" ] || fail "MediaInfo after --from: a.mxf holds '$(title_of files/a.mxf)'"
[ "$(title_of "files/Ærø b.mxf")" = "Sheet title 1, with a comma" ] || fail "--from reached a file --if passed over"

# read --text: aligned "name : value" lines.
on_windows /dev/null read --text files/a.mxf || fail "Windows read --text: $(cat err)"
tr -d '\r' <out | grep -Eq '^as11c:programmeTitle +: The Master, Part 1$' || fail "read --text: $(head -5 out)"

# Names from stdin, NUL-separated, a non-ASCII one among them; a control character is escaped.
printf 'files/a.mxf\0files/Ærø b.mxf\0' >names
on_windows names read --json -0 - || fail "Windows read -0 -: $(cat err)"
python3 -c "import json; d=json.load(open('out', encoding='utf-8')); assert [o['SourceFile'] for o in d] == ['files/a.mxf', 'files/Ærø b.mxf'], d" ||
  fail "read -0 - gave: $(head -c 300 out)"
on_windows /dev/null read "$(printf 'no\001such.mxf')" && fail "a missing file was read"
grep -qF 'mxfxmp: no\x01such.mxf: ' err || fail "a control character in a name is not shown as \\x01: $(cat -v err)"

[ $status -eq 0 ] && echo "Windows batch work: all cases passed"
exit $status
