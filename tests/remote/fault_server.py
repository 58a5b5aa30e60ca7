#!/usr/bin/env python3
"""A small HTTP server that fails on purpose, for the faults a real server cannot be told to make.

usage: fault_server.py ROOT PORTFILE [UPSTREAM]   (writes the port it listens on to PORTFILE)

Without UPSTREAM it serves files with range support: /fail-once/NAME answers 500 to its first
request (the next succeeds); /drop-once/NAME drops its first ranged answer mid-body; /NAME
serves ROOT/NAME.

With UPSTREAM (http://HOST:PORT, an S3 store) it forwards every request there as it came (the
Host header too, so signatures hold) and relays the answer, except where a rule of the file
ROOT/../proxy.rules says otherwise. A rule is a line "ACTION METHOD REGEX [MS]" and applies once,
to the first request whose "METHOD PATH?QUERY" matches: drop-reply forwards the request and
closes the connection instead of answering (the store did it, the client never hears);
drop-request closes the connection without forwarding; delay waits MS milliseconds before
forwarding. The rules are read again whenever the file changes.

Every request is logged to ROOT/../fault.log as "METHOD PATH STATUS BYTES [ACTION]".
Stops by itself after 600 s (FAULT_SERVER_SECONDS sets another limit).
"""
import http.client
import http.server
import os
import re
import sys
import threading
import time
import urllib.parse

ROOT, PORTFILE = sys.argv[1], sys.argv[2]
UPSTREAM = urllib.parse.urlsplit(sys.argv[3]) if len(sys.argv) > 3 else None
seen = set()
lock = threading.Lock()
log_path = os.path.join(os.path.dirname(os.path.abspath(ROOT)), "fault.log")
rules_path = os.path.join(os.path.dirname(os.path.abspath(ROOT)), "proxy.rules")
rules = {"stamp": None, "list": []}


def take_rule(method, path):
    """The first rule not used yet that matches, marked used; None when none does."""
    with lock:
        try:
            stamp = os.stat(rules_path).st_mtime_ns
        except FileNotFoundError:
            stamp = None
        if stamp != rules["stamp"]:
            rules["stamp"] = stamp
            rules["list"] = []
            if stamp is not None:
                with open(rules_path) as f:
                    for line in f:
                        fields = line.split()
                        if len(fields) >= 3:
                            rules["list"].append({"action": fields[0], "method": fields[1],
                                                  "pattern": re.compile(fields[2]),
                                                  "ms": int(fields[3]) if len(fields) > 3 else 0, "used": False})
        for rule in rules["list"]:
            if not rule["used"] and rule["method"] == method and rule["pattern"].search(path):
                rule["used"] = True
                return rule
    return None


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def note(self, status, sent, action=""):
        with lock, open(log_path, "a") as log:
            log.write(f"{self.command} {self.path} {status} {sent}{' ' + action if action else ''}\n")

    def forward(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        rule = take_rule(self.command, self.path)
        action = rule["action"] if rule else ""
        if action == "delay":
            time.sleep(rule["ms"] / 1000)
        if action == "drop-request":
            self.note(0, 0, action)
            self.close_connection = True
            self.connection.shutdown(2)
            return
        upstream = http.client.HTTPConnection(UPSTREAM.hostname, UPSTREAM.port, timeout=300)
        upstream.putrequest(self.command, self.path, skip_host=True, skip_accept_encoding=True)
        for name, value in self.headers.items():
            upstream.putheader(name, value)
        upstream.endheaders(body if body else None)
        answer = upstream.getresponse()
        data = answer.read()
        upstream.close()
        if action == "drop-reply":
            self.note(answer.status, 0, action)
            self.close_connection = True
            self.connection.shutdown(2)
            return
        self.send_response_only(answer.status, answer.reason)
        for name, value in answer.getheaders():
            if name.lower() in ("transfer-encoding", "connection") or (name.lower() == "content-length" and self.command != "HEAD"):
                continue
            self.send_header(name, value)
        if self.command != "HEAD":
            self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(data)
        self.note(answer.status, len(data), action)

    def do_GET(self):
        if UPSTREAM:
            return self.forward()
        path = self.path.split("?", 1)[0]
        mode = None
        for m in ("fail-once", "drop-once"):
            if path.startswith("/" + m + "/"):
                mode, path = m, path[len(m) + 1:]
        file = os.path.join(ROOT, os.path.basename(path))
        with lock:
            first = (mode, self.path) not in seen
            seen.add((mode, self.path))
        if mode == "fail-once" and first:
            body = b"failing once on purpose\n"
            self.send_response(500)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            self.note(500, len(body))
            return
        if not os.path.isfile(file):
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            self.note(404, 0)
            return
        size = os.path.getsize(file)
        start, end = 0, size - 1
        match = re.fullmatch(r"bytes=(\d*)-(\d*)", self.headers.get("Range", ""))
        if not match:
            self.send_response(403)  # this server only serves ranges
            self.send_header("Content-Length", "0")
            self.end_headers()
            self.note(403, 0)
            return
        if match.group(1):
            start = int(match.group(1))
            if match.group(2):
                end = min(int(match.group(2)), size - 1)
        else:
            start = max(0, size - int(match.group(2)))
        with open(file, "rb") as f:
            f.seek(start)
            body = f.read(end - start + 1)
        self.send_response(206)
        self.send_header("Content-Range", f"bytes {start}-{end}/{size}")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("ETag", '"%x-%x"' % (size, int(os.path.getmtime(file))))
        self.end_headers()
        if mode == "drop-once" and first:
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            self.note(206, len(body) // 2)
            self.close_connection = True
            self.connection.shutdown(2)
            return
        self.wfile.write(body)
        self.note(206, len(body))


    def do_HEAD(self):
        self.forward()

    def do_PUT(self):
        self.forward()

    def do_POST(self):
        self.forward()

    def do_DELETE(self):
        self.forward()


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
with open(PORTFILE + ".new", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(PORTFILE + ".new", PORTFILE)
threading.Timer(int(os.environ.get("FAULT_SERVER_SECONDS", "600")), server.shutdown).start()
server.serve_forever()
