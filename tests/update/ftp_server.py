"""A throwaway FTP server for the update tests: one account on one folder, on loopback.

Prints the port it listens on, then serves until killed. --throttle slows downloads to
that many bytes a second; --cert makes it an FTPS server that refuses anything in clear.
"""
import argparse
import time
import threading
import os
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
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


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--dir", required=True)
    p.add_argument("--user", required=True)
    p.add_argument("--password-file", required=True)
    p.add_argument("--throttle", type=int, default=0)
    p.add_argument("--cert", default="")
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
    if a.throttle and not a.cert:
        dtp = ThrottledDTPHandler
        dtp.write_limit = a.throttle
        handler.dtp_handler = dtp
    server = FTPServer(("127.0.0.1", 0), handler)
    print(server.address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
