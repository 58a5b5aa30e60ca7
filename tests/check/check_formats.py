#!/usr/bin/env python3
"""Reads a check report with Python's own parsers and prints what it holds, one line a file:
`FILE RESULT fail=F warn=W pass=P notjudged=N note=T`. JUnit through xml.etree, CSV through csv,
JSON through json; a report they cannot read fails with the parser's error."""
import csv
import json
import sys
import xml.etree.ElementTree as ET
from collections import Counter, OrderedDict


def summary(rows):
    for name, (result, counts) in rows.items():
        print(f"{name} {result} fail={counts['FAIL']} warn={counts['WARN']} pass={counts['PASS']} "
              f"notjudged={counts['NOT JUDGED']} note={counts['NOTE']}")


def from_json(text):
    rows = OrderedDict()
    for report in json.loads(text):
        rows[report["SourceFile"]] = (report["result"], Counter(v["verdict"] for v in report["verdicts"]))
    return rows


def from_junit(text, strict):
    rows = OrderedDict()
    root = ET.fromstring(text)
    assert root.tag == "testsuites", root.tag
    for suite in root.findall("testsuite"):
        counts = Counter()
        result = None
        for prop in suite.find("properties").findall("property"):
            if prop.get("name") == "result":
                result = prop.get("value")
        failures = skipped = 0
        for case in suite.findall("testcase"):
            failure, skip, out = case.find("failure"), case.find("skipped"), case.find("system-out")
            if failure is not None:
                counts[failure.get("type")] += 1
                failures += 1
            elif skip is not None:
                counts["NOT JUDGED"] += 1
                skipped += 1
            elif out is not None:
                counts[out.text.split(" ", 1)[0]] += 1
            else:
                counts["PASS"] += 1
        assert int(suite.get("tests")) == len(suite.findall("testcase"))
        assert int(suite.get("failures")) == failures, (suite.get("failures"), failures)
        assert int(suite.get("skipped")) == skipped
        assert strict or counts["WARN"] == 0 or failures == counts["FAIL"]
        rows[suite.get("name")] = (result, counts)
    return rows


def from_csv(text):
    rows = OrderedDict()
    reader = csv.DictReader(text.splitlines(keepends=True))
    assert reader.fieldnames == ["file", "result", "profile", "rule", "block", "verdict", "item", "value", "asks",
                                 "message"], reader.fieldnames
    for row in reader:
        result, counts = rows.setdefault(row["file"], (row["result"], Counter()))
        counts[row["verdict"]] += 1
    return rows


def main():
    kind, path = sys.argv[1], sys.argv[2]
    text = open(path, encoding="utf-8", newline="").read()
    if kind == "json":
        summary(from_json(text))
    elif kind in ("junit", "junit-strict"):
        summary(from_junit(text, kind == "junit-strict"))
    elif kind == "csv":
        summary(from_csv(text))
    else:
        sys.exit("unknown format " + kind)


main()
