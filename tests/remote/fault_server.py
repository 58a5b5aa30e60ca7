#!/usr/bin/env python3
"""A small HTTP file server with range support that fails on purpose, for the faults a real
server cannot be told to make: the first request for a file answered 500 (the next succeeds), or
the first ranged answer cut off half way through its body (the connection dropped).

usage: fault_server.py ROOT PORTFILE   (writes the port it listens on to PORTFILE)
Paths: /fail-once/NAME answers 500 to its first request; /drop-once/NAME drops its first ranged
answer mid-body; /NAME serves ROOT/NAME. Every request is logged to ROOT/../fault.log as
"METHOD PATH STATUS BYTES". Stops by itself after 600 s.
"""
import http.server
import os
import re
import sys
import threading

ROOT, PORTFILE = sys.argv[1], sys.argv[2]
seen = set()
lock = threading.Lock()
log_path = os.path.join(os.path.dirname(os.path.abspath(ROOT)), "fault.log")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def note(self, status, sent):
        with lock, open(log_path, "a") as log:
            log.write(f"{self.command} {self.path} {status} {sent}\n")

    def do_GET(self):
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


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
with open(PORTFILE + ".new", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(PORTFILE + ".new", PORTFILE)
threading.Timer(600, server.shutdown).start()
server.serve_forever()
