#!/usr/bin/python3
"""Proxy server for the updater's tests and benchmark.

Runs a private proxy on 127.0.0.1 on a free port and prints the port alone
on the first line of its output once it accepts connections:

  --kind http    tinyproxy (CONNECT for https://, plain requests for http://),
                 with --user and --password behind Basic authentication
  --kind socks5  dante, without authentication

STATE/proxy.log (STATE/danted.log) names each host and port it carried a
connection or request to. It runs until it is
terminated (SIGTERM or SIGINT) or the process that started it ends, and then
stops the proxy, which also ends by itself when this process dies.

Usage: proxyserver.py --kind http|socks5 --state DIR [--user NAME --password SECRET]
"""
import argparse
import os
import signal
import socket
import subprocess
import sys
import time

from parentdeath import end_with_parent

START_TIMEOUT = 20.0

TINYPROXY_CONFIG = """Port {port}
Listen 127.0.0.1
Timeout 600
MaxClients 64
LogFile "{state}/proxy.log"
LogLevel Connect
PidFile "{state}/proxy.pid"
Allow 127.0.0.1
DisableViaHeader Yes
{account}{user}"""

DANTE_CONFIG = """logoutput: {state}/danted.log
internal: 127.0.0.1 port = {port}
external: 127.0.0.1
clientmethod: none
socksmethod: none
{user}client pass {{ from: 127.0.0.0/8 to: 0.0.0.0/0 }}
socks pass {{ from: 127.0.0.0/8 to: 0.0.0.0/0 log: connect }}
"""


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_until_listening(port, proxy):
    deadline = time.monotonic() + START_TIMEOUT
    while True:
        if proxy.poll() is not None:
            return False
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return True
        except OSError:
            if time.monotonic() > deadline:
                return False
            time.sleep(0.05)


def proxy_command(arguments, state, port):
    """The proxy's command line, its configuration written to STATE."""
    root = os.geteuid() == 0
    if arguments.kind == "http":
        # tinyproxy's parser takes letters and digits only in an account.
        account = f"BasicAuth {arguments.user} {arguments.password}\n" if arguments.user else ""
        config = TINYPROXY_CONFIG.format(port=port, state=state, account=account,
                                         user="User root\nGroup root\n" if root else "")
        path = os.path.join(state, "tinyproxy.conf")
        command = ["tinyproxy", "-d", "-c", path]
    else:
        config = DANTE_CONFIG.format(port=port, state=state,
                                     user="user.privileged: root\nuser.unprivileged: root\n" if root else "")
        path = os.path.join(state, "danted.conf")
        command = ["danted", "-f", path, "-N", "1", "-p", os.path.join(state, "danted.pid")]
    with open(path, "w") as f:
        f.write(config)
    return command


def main():
    end_with_parent()
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--kind", choices=("http", "socks5"), required=True)
    parser.add_argument("--state", required=True, help="a folder for the proxy's files")
    parser.add_argument("--user")
    parser.add_argument("--password")
    arguments = parser.parse_args()
    state = os.path.abspath(arguments.state)
    os.makedirs(state, exist_ok=True)
    for attempt in range(5):
        port = free_port()
        proxy = subprocess.Popen(proxy_command(arguments, state, port), stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=end_with_parent)
        if wait_until_listening(port, proxy):
            break
        proxy.kill()
        proxy.wait()
    else:
        sys.exit("the proxy did not start")

    stopping = []

    def stop(*_):
        stopping.append(True)
        proxy.terminate()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    print(port, flush=True)
    proxy.wait()
    if not stopping:
        sys.exit("the proxy ended by itself")


if __name__ == "__main__":
    main()
