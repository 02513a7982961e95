"""A throwaway FTP server for the update tests: one account on one folder, on loopback.

Prints the port it listens on, then serves until killed. --throttle slows downloads to
that many bytes a second; --cert makes it an FTPS server that refuses anything in clear;
--endless NAME (again for more) serves the file NAME as a stream that never ends, as a
hostile server would, and tells no size for it (a client would stop at a size told).
"""
import argparse
import time
import threading
import os
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def leave_with_parent():
    # A test that dies without stopping its server must not leave the server behind.
    parent = os.getppid()

    def watch():
        while os.getppid() == parent:
            time.sleep(0.5)
        os._exit(0)

    threading.Thread(target=watch, daemon=True).start()


class Endless:
    """A file that never ends: the same byte for as long as it is read."""

    def __init__(self, name):
        self.name = name
        self.closed = False

    def read(self, n=65536):
        return b"x" * n

    def seek(self, pos):
        pass

    def close(self):
        self.closed = True


class EndlessFS(AbstractedFS):
    endless = set()

    def open(self, filename, mode):
        if "r" in mode and os.path.basename(filename) in self.endless:
            return Endless(filename)
        return super().open(filename, mode)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--dir", required=True)
    p.add_argument("--user", required=True)
    p.add_argument("--password-file", required=True)
    p.add_argument("--throttle", type=int, default=0)
    p.add_argument("--cert", default="")
    p.add_argument("--endless", action="append", default=[])
    a = p.parse_args()
    leave_with_parent()
    logging.basicConfig(level=logging.ERROR)
    with open(a.password_file) as f:
        password = f.read().strip()

    auth = DummyAuthorizer()
    auth.add_user(a.user, password, a.dir, perm="elr")
    if a.cert:
        from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler

        class EarlyTlsDTPHandler(TLS_DTPHandler):
            # libcurl starts a data connection's TLS handshake as soon as it connects,
            # before the transfer command; pyftpdlib would take the early bytes for a
            # hang-up and close the connection.
            def readable(self):
                if self._ssl_accepting or self._ssl_want_read:
                    return True
                if not self.receive and not self._initialized and self._ssl_established:
                    return False
                return super().readable()

        handler = TLS_FTPHandler
        handler.dtp_handler = EarlyTlsDTPHandler
        handler.certfile = a.cert
        handler.tls_control_required = True
        handler.tls_data_required = True
    else:
        handler = FTPHandler
    handler.authorizer = auth
    EndlessFS.endless = set(a.endless)
    handler.abstracted_fs = EndlessFS
    # An endless file has no descriptor to hand to sendfile(), and no size to tell.
    handler.use_sendfile = False
    size = handler.ftp_SIZE

    def ftp_SIZE(self, path):
        if os.path.basename(path) in EndlessFS.endless:
            self.respond("502 SIZE not implemented.")
            return None
        return size(self, path)

    handler.ftp_SIZE = ftp_SIZE
    if a.throttle and not a.cert:
        dtp = ThrottledDTPHandler
        dtp.write_limit = a.throttle
        handler.dtp_handler = dtp
    server = FTPServer(("127.0.0.1", 0), handler)
    print(server.address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
