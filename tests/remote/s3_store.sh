#!/usr/bin/env bash
# A real S3 store on loopback for the tests and the benchmark: Ceph's RADOS Gateway over one
# monitor and one OSD, every file under one folder, run as the calling user.
#
# usage (sourced):  . s3_store.sh; s3_store_start DIR [memstore|filestore]; ...; s3_store_stop DIR
# After a start: S3_ENDPOINT, S3_ACCESS_KEY, S3_SECRET_KEY are set (and written to DIR/env).
# memstore keeps the objects in the OSD's memory (about 3x what it stores: keep objects small);
# filestore puts them on the disk under DIR, for large benchmark objects. S3_LIST_PAGE=N makes
# the store answer listings in pages of at most N keys (its own limit, whatever a client asks),
# so that tests walk many pages over a few objects.

s3_free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

s3_store_start() {
    local dir=$1 store=${2:-memstore}
    local fsid uuid monport mon2port rgwport i
    for tool in ceph-mon ceph-osd radosgw radosgw-admin monmaptool ceph-authtool ceph; do
        command -v "$tool" >/dev/null || { echo "s3 store: $tool is not installed" >&2; return 77; }
    done
    mkdir -p "$dir"/{mon,osd,run,log}
    fsid=$(python3 -c 'import uuid; print(uuid.uuid4())')
    uuid=$(python3 -c 'import uuid; print(uuid.uuid4())')
    monport=$(s3_free_port); mon2port=$(s3_free_port); rgwport=$(s3_free_port)
    cat >"$dir/ceph.conf" <<CONF
[global]
fsid = $fsid
mon host = [v2:127.0.0.1:$mon2port,v1:127.0.0.1:$monport]
public addr = 127.0.0.1
cluster addr = 127.0.0.1
auth cluster required = cephx
auth service required = cephx
auth client required = cephx
keyring = $dir/keyring
run dir = $dir/run
admin socket = $dir/run/\$name.asok
pid file = $dir/run/\$name.pid
log file = $dir/log/\$name.log
mon allow pool size one = true
mon allow pool delete = true
osd pool default size = 1
osd pool default min size = 1
osd pool default pg num = 8
osd pool default pgp num = 8
osd pool default pg autoscale mode = off
osd crush chooseleaf type = 0
paxos propose interval = 0.02
osd fast shutdown notify mon = false
mon data avail warn = 1
mon data avail crit = 0
ms bind ipv6 = false
[mon.a]
mon data = $dir/mon
[osd.0]
osd data = $dir/osd
osd objectstore = $store
memstore device bytes = 4294967296
osd journal = $dir/osd/journal
osd journal size = 128
[client.rgw.a]
rgw frontends = beast endpoint=127.0.0.1:$rgwport
rgw data = $dir/rgw
rgw dns name = 127.0.0.1
rgw enable usage log = false
${S3_LIST_PAGE:+rgw max listing results = $S3_LIST_PAGE}
CONF
    # On the disk, what a replaced or deleted object held is given back at once, not hours later.
    # ext4 keeps extended attributes of 1 KiB at most: the OSD must use names that fit (RADOS
    # Gateway's do).
    [ "$store" = filestore ] && cat >>"$dir/ceph.conf" <<CONF
[global]
osd max object name len = 256
osd max object namespace len = 64
rgw gc obj min wait = 0
rgw gc processor period = 5
rgw gc processor max time = 5
CONF
    local conf=(-c "$dir/ceph.conf")
    ceph-authtool --create-keyring "$dir/keyring" --gen-key -n mon. --cap mon 'allow *' >/dev/null &&
    ceph-authtool "$dir/keyring" --gen-key -n client.admin --cap mon 'allow *' --cap osd 'allow *' \
        --cap mds 'allow *' --cap mgr 'allow *' >/dev/null &&
    ceph-authtool "$dir/keyring" --gen-key -n osd.0 --cap mon 'allow profile osd' --cap osd 'allow *' >/dev/null &&
    ceph-authtool "$dir/keyring" --gen-key -n client.rgw.a --cap mon 'allow rw' --cap osd 'allow rwx' >/dev/null &&
    monmaptool --create --fsid "$fsid" --addv a "[v2:127.0.0.1:$mon2port,v1:127.0.0.1:$monport]" \
        "$dir/monmap" >/dev/null &&
    ceph-mon "${conf[@]}" -i a --mkfs --monmap "$dir/monmap" --keyring "$dir/keyring" 2>>"$dir/log/setup.log" &&
    ceph-mon "${conf[@]}" -i a 2>>"$dir/log/setup.log" || { echo "s3 store: the monitor did not start" >&2; return 1; }
    ceph-osd "${conf[@]}" -i 0 --mkfs --osd-uuid "$uuid" >>"$dir/log/setup.log" 2>&1 &&
    ceph "${conf[@]}" osd new "$uuid" 0 >/dev/null 2>>"$dir/log/setup.log" &&
    ceph-osd "${conf[@]}" -i 0 2>>"$dir/log/setup.log" || { echo "s3 store: the OSD did not start" >&2; return 1; }
    mkdir -p "$dir/rgw"
    radosgw "${conf[@]}" -n client.rgw.a 2>>"$dir/log/setup.log" || { echo "s3 store: radosgw did not start" >&2; return 1; }
    S3_ENDPOINT=http://127.0.0.1:$rgwport
    for i in $(seq 600); do
        curl -s -o /dev/null -w '%{http_code}' "$S3_ENDPOINT/" 2>/dev/null | grep -q 200 && break
        sleep 0.05
    done
    curl -s -o /dev/null -w '%{http_code}' "$S3_ENDPOINT/" | grep -q 200 ||
        { echo "s3 store: radosgw does not answer at $S3_ENDPOINT" >&2; return 1; }
    local user
    user=$(radosgw-admin "${conf[@]}" -n client.admin user create --uid=tester --display-name=Tester 2>>"$dir/log/setup.log") ||
        { echo "s3 store: no user" >&2; return 1; }
    S3_ACCESS_KEY=$(python3 -c 'import json,sys; print(json.load(sys.stdin)["keys"][0]["access_key"])' <<<"$user")
    S3_SECRET_KEY=$(python3 -c 'import json,sys; print(json.load(sys.stdin)["keys"][0]["secret_key"])' <<<"$user")
    printf 'S3_ENDPOINT=%s\nS3_ACCESS_KEY=%s\nS3_SECRET_KEY=%s\n' "$S3_ENDPOINT" "$S3_ACCESS_KEY" "$S3_SECRET_KEY" >"$dir/env"
    export S3_ENDPOINT S3_ACCESS_KEY S3_SECRET_KEY
}

# Ends a daemon by its pid file, waiting up to 20 s for it to go.
s3_stop_pid() {
    local file=$1 pid i
    [ -s "$file" ] || return 0
    pid=$(cat "$file")
    kill "$pid" 2>/dev/null || return 0
    for i in $(seq 400); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.05; done
    kill -9 "$pid" 2>/dev/null
}

s3_store_stop() {
    local dir=$1
    # radosgw first: stopping it with the cluster can hang it for minutes.
    s3_stop_pid "$dir/run/client.rgw.a.pid"
    s3_stop_pid "$dir/run/osd.0.pid"
    s3_stop_pid "$dir/run/mon.a.pid"
}
