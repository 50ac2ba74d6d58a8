#!/usr/bin/python3
"""FTP server for the updater's tests, demo and benchmark.

Serves one folder read-only on 127.0.0.1 to one user with a password, on a
free port that it prints alone on the first line of its output once it
listens. Single files can be sent with a pace instead of at full speed:

  slow   CHUNK bytes, then a pause of SLOW_PAUSE seconds, repeated until done
  stall  CHUNK bytes, then nothing more: the transfer stays open, silent
  delay  nothing for DELAY seconds, then the whole file
  cut    the first half of the file, then the data connection is dropped;
         only the first transfer of that name is cut, later ones are whole

With --silent the server accepts connections and never answers at all.
With --login-log FILE every successful login appends a line to FILE.
With --transfer-log FILE every file transfer that ends appends "NAME BYTES"
(the bytes sent) to FILE.
With --idle-timeout SECONDS a control connection without a command for that
long is closed (with a 421 reply); with --no-epsv the server refuses EPSV, as
old servers do, so clients must fall back to PASV.
With --tls explicit the server speaks FTPS with explicit TLS and requires it
on both connections (AUTH TLS, PROT P); with --tls implicit the control
connection is TLS from its first byte (and the data connections are
protected). The test CA and the server's certificate are made at start as
for webserver.py; the CA to trust is STATE/ca.pem (--state).
It runs until it is terminated (SIGTERM or SIGINT) or the process that
started it ends.

With --port PORT it listens on that port (a test's server back after an
outage) instead of a free one.

Usage: ftpserver.py --root DIR --user NAME --password SECRET [--port PORT]
                    [--pace FILENAME=slow|stall|delay|cut ...] [--silent] [--login-log FILE]
                    [--transfer-log FILE] [--idle-timeout SECONDS] [--no-epsv]
                    [--tls explicit|implicit --state DIR]
"""
import argparse
import os
import signal
import socket
import sys

from parentdeath import end_with_parent

CHUNK = 16 * 1024
SLOW_PAUSE = 2.0
DELAY = 7.0

PACES = ("slow", "stall", "delay", "cut")


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True, help="folder served as /")
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--port", type=int, default=0, help="the port to listen on (default: a free one)")
    parser.add_argument("--pace", action="append", default=[], metavar="FILENAME=PACE",
                        help="send every file of that name with that pace")
    parser.add_argument("--silent", action="store_true",
                        help="accept connections and never answer")
    parser.add_argument("--login-log", help="append a line to this file at every login")
    parser.add_argument("--idle-timeout", type=float, default=300,
                        help="close control connections idle for this many seconds")
    parser.add_argument("--no-epsv", action="store_true", help="refuse EPSV")
    parser.add_argument("--transfer-log", help="append each transfer's name and bytes sent to this file")
    parser.add_argument("--tls", choices=("explicit", "implicit"), help="FTPS")
    parser.add_argument("--state", help="a folder for the certificates (with --tls)")
    arguments = parser.parse_args()
    if arguments.tls and not arguments.state:
        parser.error("--tls needs --state")
    paces = {}
    for item in arguments.pace:
        name, _, pace = item.rpartition("=")
        if not name or pace not in PACES:
            parser.error(f"--pace wants FILENAME=slow|stall|delay|cut, not {item!r}")
        paces[name] = pace
    arguments.paces = paces
    return arguments


def announce(port):
    print(port, flush=True)


def serve_silently():
    """Accepts every connection and keeps it open without a word."""
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    announce(listener.getsockname()[1])
    held = []
    while True:
        connection, _ = listener.accept()
        held.append(connection)


def serve(arguments):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import DTPHandler, FTPHandler
    from pyftpdlib.servers import FTPServer

    if arguments.tls:
        from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler
        from webserver import make_certificates
        state = os.path.abspath(arguments.state)
        os.makedirs(state, exist_ok=True)
        make_certificates(state, "good")
        BaseDTPHandler, BaseFTPHandler = TLS_DTPHandler, TLS_FTPHandler
        BaseFTPHandler.certfile = os.path.join(state, "server.pem")
        BaseFTPHandler.keyfile = os.path.join(state, "server.key")
        BaseFTPHandler.tls_control_required = True
        BaseFTPHandler.tls_data_required = True
        # Clients resume the control connection's TLS session on each data
        # connection; OpenSSL refuses that without a session id context.
        BaseFTPHandler.get_ssl_context().set_session_id(b"updater-test-ftps")
    else:
        BaseDTPHandler, BaseFTPHandler = DTPHandler, FTPHandler
    cut_already = set()

    class PacedDTPHandler(BaseDTPHandler):
        """A data channel that sends with the pace its command channel chose
        for the current transfer; without one it sends at full speed."""

        def __init__(self, sock, cmd_channel):
            super().__init__(sock, cmd_channel)
            self._pace = None
            self._left_in_chunk = CHUNK
            self._started = False
            self._wakeup = None

        def readable(self):
            # Clients begin the TLS handshake as soon as the data connection
            # is open, before the transfer; pyftpdlib would take their first
            # bytes for a closed connection.
            return getattr(self, "_ssl_accepting", False) or super().readable()

        def use_sendfile(self):
            return self._current_pace() is None and super().use_sendfile()

        def initiate_send(self):
            # Only paced transfers (no sendfile()) come here.
            before = self.tot_bytes_sent
            super().initiate_send()
            cut_at = self.cmd_channel.transfer_cut_at
            if cut_at is not None and self.tot_bytes_sent >= cut_at and before < cut_at:
                self.cmd_channel.transfer_cut_at = None
                self.handle_close()  # answers 426 on the control connection

        def _current_pace(self):
            if self._pace is None:
                self._pace = self.cmd_channel.transfer_pace
            return self._pace or None

        def send(self, data):
            pace = self._current_pace()
            if pace is None or pace == "cut":
                return super().send(data)
            if pace == "delay":
                if not self._started:
                    self._started = True
                    self._sleep(DELAY)
                    return 0
                return super().send(data)
            sent = super().send(data[:self._left_in_chunk])
            self._left_in_chunk -= sent
            if self._left_in_chunk == 0:
                self._left_in_chunk = CHUNK
                self._sleep(SLOW_PAUSE if pace == "slow" else None)
            return sent

        def _sleep(self, seconds):
            """Stops sending; resumes after seconds, or never for None."""
            self.del_channel()
            if seconds is not None:
                self._wakeup = self.ioloop.call_later(
                    seconds, lambda: self.add_channel(events=self.ioloop.WRITE),
                    _errback=self.handle_error)

        def close(self):
            if self._wakeup is not None and not self._wakeup.cancelled:
                self._wakeup.cancel()
            if arguments.transfer_log and self.cmd_channel.transfer_name and not self._closed:
                with open(arguments.transfer_log, "a") as log:
                    log.write(f"{self.cmd_channel.transfer_name} {self.tot_bytes_sent}\n")
                self.cmd_channel.transfer_name = None
            super().close()

    class PacedFTPHandler(BaseFTPHandler):
        dtp_handler = PacedDTPHandler
        transfer_pace = ""
        transfer_name = None
        transfer_cut_at = None

        def handle(self):
            # Implicit TLS: the handshake comes before the greeting.
            if arguments.tls == "implicit":
                self.secure_connection(self.ssl_context)
            super().handle()
        timeout = arguments.idle_timeout

        def ftp_EPSV(self, line):
            if arguments.no_epsv:
                self.respond("502 Command not implemented.")
                return None
            return super().ftp_EPSV(line)

        def on_login(self, username):
            if arguments.login_log:
                with open(arguments.login_log, "a") as log:
                    log.write(username + "\n")

        def ftp_RETR(self, file):
            name = os.path.basename(file)
            self.transfer_pace = arguments.paces.get(name, "")
            self.transfer_name = name
            self.transfer_cut_at = None
            if self.transfer_pace == "cut" and name not in cut_already:
                cut_already.add(name)
                self.transfer_cut_at = (os.path.getsize(file) - self._restart_position) // 2
            if self.data_channel is not None:
                self.data_channel._pace = None
            return super().ftp_RETR(file)

    authorizer = DummyAuthorizer()
    authorizer.add_user(arguments.user, arguments.password, arguments.root, perm="elr")
    PacedFTPHandler.authorizer = authorizer
    PacedFTPHandler.banner = "test server ready"
    server = FTPServer(("127.0.0.1", arguments.port), PacedFTPHandler)
    announce(server.address[1])
    server.serve_forever(handle_exit=True)


def main():
    end_with_parent()
    arguments = parse_arguments()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    if arguments.silent:
        serve_silently()
    else:
        if not os.path.isdir(arguments.root):
            sys.exit(f"no such folder: {arguments.root}")
        serve(arguments)


if __name__ == "__main__":
    main()
