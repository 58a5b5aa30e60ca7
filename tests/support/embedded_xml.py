#!/usr/bin/env python3
"""Prints, as JSON, every XML document an MXF file carries in a UTF-8 text-based set of its
header metadata, decoded on its own from the file's bytes: each top-level KLV is walked, the
items of each set are read through the primer pack of its partition, and the text is parsed
with Python's own XML parser. Documents in generic stream partitions (the data elements of
each stream ID, joined in file order) follow. Written apart from the plug-in so a test can
check what the plug-in wrote with a reader that shares no code with it.

Output: [{"partition": offset, "status": 1-4, "kind": 2|3|4, "set": offset, "bytes": n,
          "text": "...", "root": "{ns}local", "values": [[path, text], ...]}]
        generic streams: {"stream": body SID, "partition": first offset, "kind": 3, "status": 17, ...}
"""
import json
import sys
import xml.etree.ElementTree as ET

PARTITION_PREFIX = bytes.fromhex("060e2b34020501010d01020101")  # then kind, status, 00
PRIMER = bytes.fromhex("060e2b34020501010d01020101050100")
UTF8_SET = bytes.fromhex("060e2b34025301010d01040104020200")
UTF8_TEXT = bytes.fromhex("060e2b340101010d0301022003010000")
GENERIC_STREAM_STATUS = 0x11
STREAM_DATA_HEAD = bytes.fromhex("060e2b34010101")  # then any version byte
STREAM_DATA_MIDDLE = bytes.fromhex("0d01050901")  # then wrapping and byte-order flags


def ber(data, at):
    first = data[at]
    if first < 0x80:
        return first, 1
    n = first & 0x7F
    return int.from_bytes(data[at + 1:at + 1 + n], "big"), 1 + n


def same_label(a, b):
    # The register version (byte 7) does not tell labels apart.
    return a[:7] == b[:7] and a[8:] == b[8:]


def paths(element, prefix, out, suffix=""):
    """(path, text) of every element without children; "[n]" where a name repeats."""
    children = list(element)
    path = prefix + "/" + element.tag.split("}")[-1] + suffix
    if not children:
        out.append([path, element.text or ""])
    counts, seen = {}, {}
    for child in children:
        counts[child.tag] = counts.get(child.tag, 0) + 1
    for child in children:
        seen[child.tag] = seen.get(child.tag, 0) + 1
        paths(child, path, out, "[%d]" % seen[child.tag] if counts[child.tag] > 1 else "")
    return out


def main(path):
    data = open(path, "rb").read()
    found = []
    streams = {}  # body SID -> (first partition offset, bytes)
    primer = {}
    partition = None
    at = 0
    while at + 17 <= len(data):
        key = data[at:at + 16]
        if key[:4] != b"\x06\x0e\x2b\x34":
            raise SystemExit("%s: no KLV key at offset %d" % (path, at))
        length, width = ber(data, at + 16)
        value = at + 16 + width
        if key[:13] == PARTITION_PREFIX and key[13] in (2, 3, 4):
            partition = {"partition": at, "kind": key[13], "status": key[14]}
            sid = int.from_bytes(data[value + 60:value + 64], "big")
            primer = {}
        elif (partition and partition["kind"] == 3 and partition["status"] == GENERIC_STREAM_STATUS
              and key[:7] == STREAM_DATA_HEAD and key[8:13] == STREAM_DATA_MIDDLE):
            first, text = streams.get(sid, (partition["partition"], b""))
            streams[sid] = (first, text + data[value:value + length])
        elif same_label(key, PRIMER):
            count = int.from_bytes(data[value:value + 4], "big")
            size = int.from_bytes(data[value + 4:value + 8], "big")
            for i in range(count):
                entry = data[value + 8 + i * size:value + 8 + (i + 1) * size]
                primer[int.from_bytes(entry[:2], "big")] = entry[2:18]
        elif same_label(key, UTF8_SET):
            off = value
            while off < value + length:
                tag = int.from_bytes(data[off:off + 2], "big")
                n = int.from_bytes(data[off + 2:off + 4], "big")
                label = primer.get(tag)
                if label is not None and same_label(label, UTF8_TEXT):
                    text = data[off + 4:off + 4 + n]
                    root = ET.fromstring(text)
                    entry = dict(partition or {})
                    entry.update({"set": at, "bytes": n, "text": text.decode("utf-8"), "root": root.tag,
                                  "values": paths(root, "", [])})
                    found.append(entry)
                off += 4 + n
        at = value + length
    for stream, (first, text) in sorted(streams.items()):
        root = ET.fromstring(text)
        found.append({"stream": stream, "partition": first, "kind": 3, "status": GENERIC_STREAM_STATUS,
                      "bytes": len(text), "text": text.decode("utf-8"), "root": root.tag,
                      "values": paths(root, "", [])})
    json.dump(found, sys.stdout, ensure_ascii=False, indent=1)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main(sys.argv[1])
