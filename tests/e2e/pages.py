"""Serves made-up pages on 127.0.0.1, on a free port, for the browser tests.

/NAME.html is a page titled "Page NAME"; a name that begins with "slow" is
answered after a few seconds. The first line out names the port, then one
line follows for each request.
"""

import http.server
import sys
import time


class Pages(http.server.BaseHTTPRequestHandler):

    def do_GET(self):
        print("GET", self.path, flush=True)
        name = self.path.lstrip("/")
        if not name.endswith(".html"):
            self.send_error(404)
            return
        name = name[:-len(".html")]
        if name.startswith("slow"):
            time.sleep(3)
        body = (f"<!DOCTYPE html><html><head><title>Page {name}</title></head>"
                f"<body><h1>Page {name}</h1></body></html>").encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        # Each visit is a request that the test can count.
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *_):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Pages)
print("port", server.server_address[1], flush=True)
sys.stdout.flush()
server.serve_forever()
