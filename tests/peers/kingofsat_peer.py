#!/usr/bin/env python3
"""A stand-in for the KingOfSat transponder pages, for the tests.

Serves <pages>/<pos>.txt for a GET whose query holds pos=<pos>, and answers
some positions with a fault instead:
  404     404 Not Found          500      500 Internal Server Error
  empty   200 with no body       nokeys   200 with a body without the keys
  slow    the page after a delay huge     200 with a body of many megabytes
  utf8    <pages>/utf8.txt sent as text/plain; charset=utf-8
Each request is recorded as one JSON line in <record>: its path and its
headers in the order they arrived. Listens on 127.0.0.1 and prints its port.
"""
import argparse
import json
import os
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlparse


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pages", required=True)
    parser.add_argument("--record", required=True)
    parser.add_argument("--delay", type=float, default=5.0)
    args = parser.parse_args()

    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *_):
            pass

        def send_body(self, status, body, content_type="text/plain"):
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_GET(self):
            with open(args.record, "a", encoding="utf-8") as record:
                record.write(json.dumps({"path": self.path, "headers": list(self.headers.items())}) + "\n")
            pos = parse_qs(urlparse(self.path).query).get("pos", [""])[0]
            try:
                if pos == "404":
                    self.send_body(404, b"<html>Not Found</html>")
                elif pos == "500":
                    self.send_body(500, b"<html>Internal Server Error</html>")
                elif pos == "empty":
                    self.send_body(200, b"")
                elif pos == "nokeys":
                    self.send_body(200, b"<html><body>No such satellite</body></html>\r\n")
                elif pos == "slow":
                    time.sleep(args.delay)
                    self.send_body(200, b"[SATTYPE]\r\n1=0192\r\n2=Late\r\n\r\n[DVB]\r\n0=1\r\n1=10714,H,22000,56,DVB-S\r\n")
                elif pos == "huge":
                    line = b"1=10714,H,22000,56,DVB-S\r\n" * 4096
                    total = 64 * 1024 * 1024
                    self.send_response(200)
                    self.send_header("Content-Type", "text/plain")
                    self.send_header("Content-Length", str(total))
                    self.end_headers()
                    sent = 0
                    while sent < total:
                        chunk = line[: total - sent]
                        self.wfile.write(chunk)
                        sent += len(chunk)
                elif pos == "utf8":
                    with open(os.path.join(args.pages, "utf8.txt"), "rb") as f:
                        self.send_body(200, f.read(), "text/plain; charset=utf-8")
                else:
                    path = os.path.join(args.pages, pos + ".txt")
                    if not pos or not os.path.isfile(path):
                        self.send_body(404, b"<html>Not Found</html>")
                        return
                    with open(path, "rb") as f:
                        self.send_body(200, f.read())
            except (BrokenPipeError, ConnectionResetError):
                pass

    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
