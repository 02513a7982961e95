"""A small web server for the web window's tests, on loopback.

Prints its port, then serves until killed:
  /page1, /page2   small pages (page1 may be cached for an hour, were caching allowed)
  /redirect        302 to /page2
  /search?q=...    echoes the words searched for
  /hits?path=P     how often P was asked for
  /files/NAME      a file of the folder given with --dir (the manual's PDF chapters)
"""
import argparse
import time
import html
import os
import sys
import threading
from collections import Counter
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlparse

hits = Counter()
lock = threading.Lock()


def page(title, body):
    return ("<!DOCTYPE html><html><head><title>%s</title></head><body><h1>%s</h1><p>%s</p>"
            "</body></html>" % (title, title, body)).encode()


class Handler(BaseHTTPRequestHandler):
    folder = "."

    def log_message(self, *args):
        pass

    def send(self, code, data, ctype="text/html; charset=utf-8", extra=None):
        self.send_response(code)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(data)))
        for k, v in (extra or {}).items():
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        u = urlparse(self.path)
        with lock:
            hits[u.path] += 1
        if u.path == "/page1":
            self.send(200, page("Page one", "The first page."), extra={"Cache-Control": "max-age=3600"})
        elif u.path == "/page2":
            self.send(200, page("Page two", "The second page."))
        elif u.path == "/redirect":
            self.send(302, b"", extra={"Location": "/page2"})
        elif u.path == "/search":
            q = parse_qs(u.query).get("q", [""])[0]
            self.send(200, page("Search", "Searched for: " + html.escape(q)))
        elif u.path == "/hits":
            p = parse_qs(u.query).get("path", [""])[0]
            with lock:
                n = hits[p]
            self.send(200, str(n).encode(), "text/plain")
        elif u.path.startswith("/files/"):
            name = os.path.basename(u.path)
            path = os.path.join(self.folder, name)
            if not os.path.isfile(path):
                self.send(404, page("Not found", name))
                return
            with open(path, "rb") as f:
                data = f.read()
            ctype = "application/pdf" if name.endswith(".pdf") else "application/octet-stream"
            self.send(200, data, ctype)
        else:
            self.send(404, page("Not found", html.escape(u.path)))


def leave_with_parent():
    # A test that dies without stopping its server must not leave the server behind.
    parent = os.getppid()

    def watch():
        while os.getppid() == parent:
            time.sleep(0.5)
        os._exit(0)

    threading.Thread(target=watch, daemon=True).start()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--dir", default=".")
    a = p.parse_args()
    leave_with_parent()
    Handler.folder = a.dir
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
