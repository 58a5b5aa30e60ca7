#!/usr/bin/env bash
# What a user does with the installed program, once after `cmake --install` into a scratch prefix
# and once from the Debian package unpacked into a scratch root: many files per call, typed JSON,
# the property list, exit codes, version, man page, completion, a C host built against the
# installed header through pkg-config and through the CMake package.
# Usage: installed_tasks.sh BUILD_DIR CMAKE CPACK INTEROP_DIR CONSUMER_DIR CC
set -euo pipefail
build=$1 cmake=$2 cpack=$3 interop=$4 consumer=$5 cc=$6
sample=$interop/e_d10_ukdpp_sd_2parts.mxf
[ -f "$sample" ] || { echo "no interop files in $interop"; exit 77; }
for tool in dpkg-deb pkg-config mediainfo python3 lintian; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/deps.sh test)"; exit 1; }
done
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
# Nothing from the build tree may leak in.
unset MXFXMP_PLUGIN MXFXMP_DICTIONARIES PKG_CONFIG_PATH
export LC_ALL=C.UTF-8

"$cmake" --install "$build" --prefix "$work/prefix" >/dev/null
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/deb/*.deb)
# The package names what a fresh machine must add: the C++ runtime and Expat.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libexpat1; do
  [[ $depends == *"$lib"* ]] || fail "the package does not depend on $lib: $depends"
done
# What the package holds, as dpkg lists it.
dpkg-deb -c "$deb" | awk '{ print $6 }' >"$work/contents"
for path in ./usr/bin/mxfxmp ./usr/lib/mxfxmp/mxfxmp ./usr/lib/mxfxmp/libmxfxmp.so ./usr/lib/mxfxmp/Dictionaries/mxf_file.bin \
  ./usr/lib/mxfxmp/Dictionaries/mxf_file_as11.bin ./usr/include/mxfxmp/plugin.h ./usr/share/pkgconfig/mxfxmp.pc \
  ./usr/lib/cmake/mxfxmp/mxfxmpConfig.cmake ./usr/share/man/man1/mxfxmp.1.gz ./usr/share/bash-completion/completions/mxfxmp \
  ./usr/share/doc/mxfxmp/examples/read_packet.c ./usr/share/doc/mxfxmp/copyright ./usr/share/doc/mxfxmp/changelog.gz; do
  grep -qx -- "$path" "$work/contents" || fail "the package lacks $path"
done
[ "$(dpkg-deb -f "$deb" Description | grep -c ';')" = 0 ] || fail "the package description: $(dpkg-deb -f "$deb" Description)"
# Debian's own judge of packages has nothing to say (it warns against running as root, which CI does).
lintian --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1 || true
grep -v 'running with root privileges is not recommended' "$work/lintian" >"$work/lintian.tags" || true
[ ! -s "$work/lintian.tags" ] || fail "lintian: $(cat "$work/lintian.tags")"
dpkg-deb -x "$deb" "$work/root"
[ -L "$work/root/usr/bin/mxfxmp" ] || fail "the package has no /usr/bin/mxfxmp link"

tasks() {
  local root=$1 m=$1/bin/mxfxmp t=$work/tasks
  rm -rf "$t" && mkdir -p "$t/files/sub"
  echo "== $root"

  # version: program, plug-in's module and build, the plug-in found in lib/mxfxmp/.
  "$m" --version >"$t/version"
  grep -q '^mxfxmp [0-9]' "$t/version" || fail "--version: $(cat "$t/version")"
  grep -q "^plug-in: $root/lib/mxfxmp/libmxfxmp.so\$" "$t/version" || fail "--version plug-in: $(cat "$t/version")"
  grep -q '^module: ' "$t/version" && grep -q '^build: [0-9]' "$t/version" || fail "--version: $(cat "$t/version")"
  # Called by its name through PATH, from another folder, it still finds its plug-in.
  (cd "$t" && PATH="$root/bin:$PATH" mxfxmp --version) | grep -q "^plug-in: $root/lib/mxfxmp/libmxfxmp.so\$" ||
    fail "mxfxmp found through PATH does not find its plug-in"

  # Fix one property across 10 delivery files, a folder with -r; a peer reads the new value.
  for i in 0 1 2 3 4 5 6 7 8 9; do
    if [ $i -lt 5 ]; then cp "$sample" "$t/files/clip$i.mxf"; else cp "$sample" "$t/files/sub/clip$i.mxf"; fi
  done
  echo "not an MXF file" >"$t/files/sub/notes.mxf"
  "$m" set -r "$t/files" 'as11c:programmeTitle=Fixed title' >"$t/set.out" 2>"$t/set.err" ||
    fail "set over a folder: $(cat "$t/set.err")"
  grep -q '^10 files updated' "$t/set.err" || fail "set summary: $(cat "$t/set.err")"
  [ "$(mediainfo --Output=XML "$t"/files/clip*.mxf "$t"/files/sub/clip*.mxf | grep -c '<ProgrammeTitle>Fixed title</ProgrammeTitle>')" = 10 ] ||
    fail "mediainfo does not show the new title in all 10 files"

  # Feed a script: one array, an object per file in the order given, SourceFile first, values
  # typed; Python's own JSON parser reads it.
  "$m" read --json "$t/files/clip1.mxf" "$t/files/clip0.mxf" >"$t/read.json"
  python3 - "$t/read.json" "$t/files/clip1.mxf" "$t/files/clip0.mxf" <<'PY' || fail "read --json: $(head -c 600 "$t/read.json")"
import json, sys
files = json.load(open(sys.argv[1], encoding="utf-8"))
assert isinstance(files, list) and [f["SourceFile"] for f in files] == sys.argv[2:], files
for f in files:
    assert list(f)[0] == "SourceFile" and f["JSONShape"] == 1 and f["CreatingLibrary"]["name"] == "mxfxmp", f
    assert f["as11c:programmeTitle"] == "Fixed title", f
    assert f["as11u:totalNoOfParts"] == 2 and type(f["as11u:totalNoOfParts"]) is int, f
    assert f["as11c:closedCaptionsPresent"] is False, f
    assert f["as11u:completionDate"] == "2012-03-05", f
PY

  # Try a change first, then undo one: a dry run writes nothing; --backup keeps only the
  # metadata, and restore puts the file back byte for byte, as MediaInfo also sees.
  cp "$t/files/clip0.mxf" "$t/before.mxf"
  cp "$t/files/clip0.mxf.xmp" "$t/before.xmp"
  "$m" set --dry-run "$t/files/clip0.mxf" 'as11c:programmeTitle=Tried' >"$t/dry.out" 2>&1 || fail "dry run: $(cat "$t/dry.out")"
  grep -q 'would change: as11c:programmeTitle: "Fixed title" -> "Tried"' "$t/dry.out" || fail "dry run: $(cat "$t/dry.out")"
  cmp -s "$t/files/clip0.mxf" "$t/before.mxf" && cmp -s "$t/files/clip0.mxf.xmp" "$t/before.xmp" ||
    fail "a dry run changed the file"
  "$m" set --backup "$t/files/clip0.mxf" 'as11c:programmeTitle=Regretted' >/dev/null 2>"$t/err" || fail "set --backup: $(cat "$t/err")"
  mediainfo --Output=XML "$t/files/clip0.mxf" | grep -q '<ProgrammeTitle>Regretted</ProgrammeTitle>' || fail "set --backup wrote nothing"
  local backup=$t/files/clip0.mxf.mxfxmp-backup
  [ -f "$backup" ] && [ "$(stat -c %s "$backup")" -lt 65536 ] || fail "the backup is missing or holds more than the metadata"
  "$m" restore "$t/files/clip0.mxf" >/dev/null 2>"$t/err" || fail "restore: $(cat "$t/err")"
  cmp -s "$t/files/clip0.mxf" "$t/before.mxf" || fail "restore did not give back the file's bytes"
  cmp -s "$t/files/clip0.mxf.xmp" "$t/before.xmp" || fail "restore did not give back the sidecar"
  mediainfo --Output=XML "$t/files/clip0.mxf" | grep -q '<ProgrammeTitle>Fixed title</ProgrammeTitle>' || fail "restore: mediainfo"

  # See the programme's parts: each part's start and duration.
  "$m" check "$t/files/clip0.mxf" >"$t/check.out" || true
  grep -q '^  Parts (2)$' "$t/check.out" && grep -q '^    1/2    10:00:00:00  duration ' "$t/check.out" ||
    fail "check does not show the parts: $(cat "$t/check.out")"

  # Find a property's name; an unknown one suggests the nearest.
  # Through a file: grep -q stops reading at its match, and the rest of the list would meet a
  # closed pipe.
  "$m" list --names >"$t/names" && grep -qx 'as11u:totalNoOfParts' "$t/names" || fail "list --names"
  "$m" list as11u:audioDescriptionType | grep -q 'UInt8 *when as11u:audioDescriptionPresent=1 *UK DPP AudioDescriptionType' || fail "list NAME"
  set +e
  "$m" set "$t/files/clip0.mxf" as11u:totalNumberOfParts=1 2>"$t/err"; status=$?
  set -e
  [ $status = 2 ] && grep -q 'as11u:totalNoOfParts' "$t/err" || fail "unknown name ($status): $(cat "$t/err")"

  # Exit status: a missing file fails the file (1), naming it first; bad usage is 2.
  set +e
  "$m" read "$t/files/clip0.mxf" "$t/missing.mxf" >/dev/null 2>"$t/err"; status=$?
  set -e
  [ $status = 1 ] && grep -q "^mxfxmp: $t/missing.mxf: " "$t/err" || fail "missing file ($status): $(cat "$t/err")"
  grep -q '1 file read, 1 failed\|1 files read, 1 failed' "$t/err" || fail "read summary: $(cat "$t/err")"
  set +e
  "$m" read --no-such-option "$t/files/clip0.mxf" >/dev/null 2>&1; status=$?
  set -e
  [ $status = 2 ] || fail "bad usage exits $status"

  # Every command has its help; the man page holds each one's and renders cleanly.
  local man=$t/mxfxmp.1
  gzip -dc "$root/share/man/man1/mxfxmp.1.gz" >"$man"
  for command in $("$m" --help | awk '/^Subcommands:$/ { on = 1; next } /^$/ { on = 0 } on && /^  [^ ]/ { print $1 }'); do
    "$m" "$command" --help | grep -q '^Usage: mxfxmp '"$command" || fail "$command --help"
    grep -qx ".SS $command" "$man" || fail "the man page lacks $command"
  done
  if command -v groff >/dev/null; then
    [ -z "$(groff -man -Tutf8 -ww -z "$man" 2>&1)" ] || fail "man page warnings: $(groff -man -Tutf8 -ww -z "$man" 2>&1)"
  fi

  # A sheet out and back: Python's csv module reads it cell for cell as read --json gives the
  # values; given back through a pipe it changes no byte; edited by Python (byte-order mark,
  # CR LF, a quoted comma and line break) it reaches the files, as MediaInfo reads them.
  local sums=$t/sums
  (cd "$t/files" && md5sum clip*.mxf sub/clip*.mxf clip*.xmp sub/clip*.xmp >"$sums")
  (cd "$t/files" && "$m" read --csv clip1.mxf clip2.mxf >"$t/sheet.csv" && "$m" read --json clip1.mxf clip2.mxf >"$t/sheet.json") ||
    fail "read --csv"
  python3 - "$t/sheet.csv" "$t/sheet.json" <<'PY' || fail "read --csv: $(head -c 400 "$t/sheet.csv")"
import csv, json, sys
rows = list(csv.DictReader(open(sys.argv[1], newline='', encoding='utf-8'), strict=True))
objects = json.load(open(sys.argv[2], encoding='utf-8'))
assert [r['SourceFile'] for r in rows] == [o['SourceFile'] for o in objects] == ['clip1.mxf', 'clip2.mxf'], rows
for row, obj in zip(rows, objects):
    assert row['as11c:programmeTitle'] == obj['as11c:programmeTitle'] == 'Fixed title', row
    assert row['as11u:totalNoOfParts'] == str(obj['as11u:totalNoOfParts']), row
PY
  (cd "$t/files" && "$m" read --csv clip1.mxf clip2.mxf | "$m" set -q --csv -) 2>"$t/err" || fail "read --csv | set --csv: $(cat "$t/err")"
  (cd "$t/files" && md5sum -c --quiet "$sums") || fail "a sheet given back changed a file"
  python3 - "$t/sheet.csv" "$t/files/edited.csv" <<'PY'
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1], newline='', encoding='utf-8')))
rows[1]['as11c:programmeTitle'] = 'From a sheet, "quoted"'
rows[1]['as11u:synopsis'] = 'One line,\nand another'
w = csv.DictWriter(open(sys.argv[2], 'w', newline='', encoding='utf-8-sig'), fieldnames=list(rows[0]))
w.writeheader()
w.writerows(rows)
PY
  "$m" set --csv "$t/files/edited.csv" >/dev/null 2>"$t/err" || fail "set --csv: $(cat "$t/err")"
  mediainfo --Output=XML "$t/files/clip2.mxf" | grep -q '<ProgrammeTitle>From a sheet, &quot;quoted&quot;</ProgrammeTitle>' ||
    fail "set --csv: mediainfo does not show the title"
  mediainfo --Output=XML "$t/files/clip1.mxf" | grep -q '<ProgrammeTitle>Fixed title</ProgrammeTitle>' ||
    fail "set --csv changed a row that asked for nothing"

  # A master's metadata onto a copy; conditions; a view for people; NUL-separated lists.
  "$m" set --from "$t/files/clip2.mxf" "$t/files/clip3.mxf" >/dev/null 2>"$t/err" || fail "set --from: $(cat "$t/err")"
  mediainfo --Output=XML "$t/files/clip3.mxf" | grep -q '<ProgrammeTitle>From a sheet, &quot;quoted&quot;</ProgrammeTitle>' ||
    fail "set --from: mediainfo does not show the master's title"
  "$m" read --json --if "as11c:programmeTitle ~ '^From'" -r "$t/files" >"$t/if.json" 2>"$t/err" || fail "read --if: $(cat "$t/err")"
  python3 -c 'import json,sys; f=[o["SourceFile"].rsplit("/",1)[1] for o in json.load(open(sys.argv[1]))]; assert f==["clip2.mxf","clip3.mxf"], f' \
    "$t/if.json" || fail "read --if: $(cat "$t/if.json")"
  grep -q '2 files read, 0 failed, 8 not matching' "$t/err" || fail "read --if count: $(cat "$t/err")"
  "$m" read --text "$t/files/clip0.mxf" >"$t/text" || fail "read --text"
  grep -q '^as11u:lineUpStart  *: [0-9][0-9]:[0-9][0-9]:[0-9][0-9]:[0-9][0-9] (frame ' "$t/text" || fail "read --text: $(cat "$t/text")"
  grep -q '^Part 1 of 2  *: 10:00:00:00, duration ' "$t/text" || fail "read --text parts: $(cat "$t/text")"
  printf '%s\0' "$t/files/clip0.mxf" "$t/files/sub/clip5.mxf" | "$m" read --json -0 - >"$t/null.json" 2>/dev/null ||
    fail "read -0"
  [ "$(grep -c '"SourceFile"' "$t/null.json")" = 2 ] || fail "read -0: $(head -c 300 "$t/null.json")"

  # A broadcaster's own document (an X9 file of the build's fixture writer) changed by its own
  # prefix, which only the file's packet declares; Python's XML parser reads the new value from
  # the file's bytes. A slip of that prefix is bad usage and writes nothing.
  "$build/bin/mxfxmp-fixture" --quiet --preset x9 "$t/x9.mxf" || fail "fixture x9"
  "$m" set -q "$t/x9.mxf" 'hd:Delivery/hd:Rating=TV-15 & up' 2>"$t/err" || fail "set of a document's own prefix: $(cat "$t/err")"
  python3 "$here/../support/embedded_xml.py" "$t/x9.mxf" >"$t/x9.json" || fail "embedded_xml.py"
  python3 - "$t/x9.json" <<'PY' || fail "the broadcaster's document: $(head -c 600 "$t/x9.json")"
import json, sys
values = [v for d in json.load(open(sys.argv[1])) for v in d['values']]
assert any(path.endswith('/Rating') and text == 'TV-15 & up' for path, text in values), values
PY
  cp "$t/x9.mxf" "$t/x9.before"
  status=0
  "$m" set -q "$t/x9.mxf" 'hx:Delivery/hd:Rating=R' 2>"$t/err" || status=$?
  [ "$status" = 2 ] && grep -q 'unknown namespace prefix "hx"' "$t/err" || fail "a misspelt prefix ($status): $(cat "$t/err")"
  cmp -s "$t/x9.mxf" "$t/x9.before" || fail "a misspelt prefix changed the file"

  # Completion: commands, options, option values, files and property names from the installed
  # program itself, typed with TAB into a real interactive bash on a pseudo-terminal (bash cuts
  # words at the ":" of every property name).
  local completion=$root/share/bash-completion/completions/mxfxmp
  python3 "$here/completion_pty.py" "$completion" "$root/bin" "$t/pty" || fail "completion in an interactive bash"

  # A host in C against the installed header, through pkg-config; the plug-in needs the
  # dictionaries beside the executable.
  local pc=$root/share/pkgconfig
  mkdir -p "$t/chost"
  ln -s "$(PKG_CONFIG_PATH=$pc pkg-config --variable=dictionariesdir mxfxmp)" "$t/chost/Dictionaries"
  "$cc" -std=c11 -Wall -Wextra -Werror $(PKG_CONFIG_PATH=$pc pkg-config --cflags mxfxmp) \
    "$(PKG_CONFIG_PATH=$pc pkg-config --variable=examplesdir mxfxmp)/read_packet.c" -o "$t/chost/read_packet" \
    -ldl -Wl,--export-dynamic-symbol=TarnFindDirectory
  local plugin dictionaries
  plugin=$(PKG_CONFIG_PATH=$pc pkg-config --variable=plugin mxfxmp)
  dictionaries=$(PKG_CONFIG_PATH=$pc pkg-config --variable=dictionariesdir mxfxmp)
  "$t/chost/read_packet" "$plugin" "$dictionaries" "$t/files/clip0.mxf" >"$t/c.xmp"
  "$m" read "$t/files/clip0.mxf" >"$t/host.xmp"
  [ -z "$(tail -c 1 "$t/c.xmp")" ] || printf '\n' >>"$t/c.xmp"
  cmp -s "$t/c.xmp" "$t/host.xmp" || fail "the C host (pkg-config) reads another packet"
  grep -q 'Fixed title' "$t/c.xmp" || fail "the C host read no AS-11 values"

  # The same host through the CMake package.
  "$cmake" -S "$consumer" -B "$t/consumer" -DCMAKE_PREFIX_PATH="$root" -DCMAKE_C_COMPILER="$cc" >/dev/null
  "$cmake" --build "$t/consumer" >/dev/null
  ln -s "$(sed -n 2p "$t/consumer/plugin.txt")" "$t/consumer/Dictionaries"
  "$t/consumer/read_packet" $(sed -n 1p "$t/consumer/plugin.txt") "$(sed -n 2p "$t/consumer/plugin.txt")" \
    "$t/files/clip0.mxf" >"$t/c2.xmp"
  [ -z "$(tail -c 1 "$t/c2.xmp")" ] || printf '\n' >>"$t/c2.xmp"
  cmp -s "$t/c2.xmp" "$t/host.xmp" || fail "the C host (CMake package) reads another packet"
}

tasks "$work/prefix"
tasks "$work/root/usr"
echo "the installed program and the package do what a user asks"
