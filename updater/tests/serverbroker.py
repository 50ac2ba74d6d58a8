#!/usr/bin/python3
"""Starts the test servers for the updater's tests under Wine.

A Windows program under Wine cannot start a Linux program as a child it can
read from and stop, so the Windows build of the tests asks this broker
instead. It listens on a free port of 127.0.0.1, printed alone on the first
line of its output once it listens. Per connection, one request:

  a line of JSON: ["ftpserver.py", ARGUMENT, ...]

The script must be one of the test servers beside this file. Arguments that
are Windows paths ("C:/...", "C:\\...") are turned into the Linux paths
Wine maps them to (the drive links in $WINEPREFIX/dosdevices). The broker
starts the server, answers with the server's first line (its ports), or an
empty line when it did not start, and stops the server when the connection
closes.

Usage: serverbroker.py    (with WINEPREFIX set)
"""
import json
import os
import re
import signal
import socket
import subprocess
import sys
import threading

from parentdeath import end_with_parent

HERE = os.path.dirname(os.path.abspath(__file__))
SERVERS = ("ftpserver.py", "webserver.py", "proxyserver.py", "vsftpdserver.py")
DRIVE_PATH = re.compile(r"^([A-Za-z]):[\\/]")
STOP_TIMEOUT = 5


def linux_path(argument):
    match = DRIVE_PATH.match(argument)
    if not match:
        return argument
    drive = os.path.join(os.environ["WINEPREFIX"], "dosdevices", match.group(1).lower() + ":")
    rest = argument[match.end():].replace("\\", "/")
    return os.path.join(os.path.realpath(drive), rest)


def serve(connection):
    with connection, connection.makefile("rwb") as stream:
        try:
            request = json.loads(stream.readline())
            script = os.path.basename(request[0])
            if script not in SERVERS or not all(isinstance(word, str) for word in request):
                raise ValueError(request)
        except ValueError:
            stream.write(b"\n")
            return
        server = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(HERE, script)] + [linux_path(a) for a in request[1:]],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        try:
            stream.write(server.stdout.readline())
            stream.flush()
            # Until the test closes the connection (or ends).
            while connection.recv(4096):
                pass
        finally:
            server.terminate()
            try:
                server.wait(STOP_TIMEOUT)
            except subprocess.TimeoutExpired:
                server.kill()
                server.wait()


def main():
    if len(sys.argv) != 1 or "WINEPREFIX" not in os.environ:
        sys.exit(__doc__)
    end_with_parent()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    listener = socket.create_server(("127.0.0.1", 0))
    print(listener.getsockname()[1], flush=True)
    while True:
        connection, _ = listener.accept()
        threading.Thread(target=serve, args=(connection,), daemon=True).start()


if __name__ == "__main__":
    main()
