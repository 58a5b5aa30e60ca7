#!/usr/bin/env bash
# Memory grows with a packet, not faster: the peak resident memory of real `mxfxmp` processes
# (GNU time's maximum RSS) is held to bounds a regression to quadratic growth, or to holding a
# packet six times over, would break:
#   - 100,000 items of one array, stored from a packet and read back, and 20,000 items given as
#     `[]=` arguments: at most ~1 KiB per item over an idle run;
#   - a packet of 100 MB (one value of 100 MB, and 100,000 values of 1 KiB): `read`, `write` and
#     `set` each at most 2.6 times it over an idle run: the text and the model (the new sidecar is
#     serialised from the model into its file, the journal streams the old one from its file, and
#     the old one is held for the roll-back only once the model is gone); one more whole copy
#     would pass 3 times. The 0.6 is the model's cost per item of the 100,000 small values.
# Each result is also checked: the items and the large value are all there afterwards.
#
# usage: packet_memory.sh MXFXMP FIXTURE-WRITER
set -u
MXFXMP=$1
FIXTURE=$2

[ -x /usr/bin/time ] || { echo "SKIP: GNU time (/usr/bin/time) is not installed"; exit 77; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1

failed=0
fail() {
    echo "FAIL: $*"
    failed=$((failed + 1))
}

# Peak RSS in KiB of one command (its output goes to out, its messages to err); 0 on failure.
peak() {
    if ! timeout 120 /usr/bin/time -f '%M' -o rss "$@" >out 2>err; then
        fail "$* failed: $(head -c 300 err)"
        echo 0
        return
    fi
    tail -1 rss
}

check_bound() { # WHAT PEAK-KIB LIMIT-KIB
    echo "$1: peak $(($2 / 1024)) MiB (limit $(($3 / 1024)) MiB)"
    [ "$2" -le "$3" ] || fail "$1 used $(($2 / 1024)) MiB, more than $(($3 / 1024)) MiB"
}

rdf_open='<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/">'
rdf_close='</rdf:Description></rdf:RDF>'

"$FIXTURE" --quiet --preset ukdpp f.mxf || exit 1
cp f.mxf idle.mxf
base=$(peak "$MXFXMP" read idle.mxf)
echo "idle read: $((base / 1024)) MiB"

# 20,000 items as arguments (the command line takes no more).
args=20000
mapfile -t appends < <(seq 1 "$args" | awk '{printf "dc:subject[]=argument %d\n", $1}')
cp idle.mxf g.mxf
check_bound "set of $args [] arguments" "$(peak "$MXFXMP" set -q g.mxf "${appends[@]}")" "$((base + args))"
"$MXFXMP" read g.mxf >out 2>err || fail "read after the appends: $(cat err)"
[ "$(grep -o '<rdf:li>argument' out | wc -l)" -eq "$args" ] || fail "the $args appended items are not all there"
grep -q '<rdf:li>argument 1</rdf:li>' out && grep -q "<rdf:li>argument $args</rdf:li>" out ||
    fail "the appended items are not in order"

# 100,000 items in one array, from a packet.
items=100000
{
    printf '%s<dc:subject><rdf:Seq>' "$rdf_open"
    seq 1 "$items" | awk '{printf "<rdf:li>subject number %d</rdf:li>", $1}'
    printf '</rdf:Seq></dc:subject>%s' "$rdf_close"
} >items.xmp
per_item=$((base + items))  # 1 KiB an item
check_bound "write of $items items" "$(peak "$MXFXMP" write -q f.mxf items.xmp)" "$per_item"
check_bound "read of $items items" "$(peak "$MXFXMP" read f.mxf)" "$per_item"
[ "$(grep -o '<rdf:li>subject number' out | wc -l)" -eq "$items" ] || fail "read does not give the $items items back"
check_bound "set beside $items items" "$(peak "$MXFXMP" set -q f.mxf as11c:programmeTitle=Beside)" "$per_item"
"$MXFXMP" read f.mxf >out 2>err || fail "read after set: $(cat err)"
[ "$(grep -o '<rdf:li>subject number' out | wc -l)" -eq "$items" ] || fail "set lost items"

# A packet of 100 MB: one large value, then many values of 1 KiB.
size_kib=$((100 * 1000 * 1000 / 1024))
{
    printf '%s<dc:description>' "$rdf_open"
    head -c 100000000 /dev/zero | tr '\0' 'v'
    printf '</dc:description>%s' "$rdf_close"
} >large-value.xmp
filler=$(head -c 1000 /dev/zero | tr '\0' 'w')
{
    printf '%s<dc:subject><rdf:Bag>' "$rdf_open"
    seq 1 100000 | awk -v f="$filler" '{printf "<rdf:li>%d %s</rdf:li>", $1, f}'
    printf '</rdf:Bag></dc:subject>%s' "$rdf_close"
} >large-items.xmp
for shape in large-value large-items; do
    rm -f f.mxf f.mxf.xmp
    cp idle.mxf f.mxf
    check_bound "write of $shape (100 MB)" "$(peak "$MXFXMP" write -q f.mxf $shape.xmp)" "$((base + size_kib * 13 / 5))"
    check_bound "read of $shape (100 MB)" "$(peak "$MXFXMP" read f.mxf)" "$((base + size_kib * 13 / 5))"
    [ "$(stat -c %s out)" -ge 100000000 ] || fail "read of $shape gave $(stat -c %s out) bytes"
    check_bound "set beside $shape (100 MB)" "$(peak "$MXFXMP" set -q f.mxf as11c:programmeTitle=Large)" \
        "$((base + size_kib * 13 / 5))"
    [ "$(stat -c %s f.mxf.xmp)" -ge 100000000 ] || fail "the sidecar of $shape holds $(stat -c %s f.mxf.xmp) bytes after set"
done

[ "$failed" -eq 0 ] && echo "all memory bounds held"
[ "$failed" -eq 0 ]
