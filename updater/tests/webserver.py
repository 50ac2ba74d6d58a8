#!/usr/bin/python3
"""HTTP and HTTPS server (nginx) for the updater's tests and benchmark.

Serves one folder on 127.0.0.1 over plain HTTP and over HTTPS, both behind
basic authentication for one user with a password, from a private nginx
process. At start it makes, with the openssl tool, a test CA and a server
certificate signed by it; HTTPS offers HTTP/2. The CA certificate (the file
to trust) is written to STATE/ca.pem; STATE/access.log lists each request's
connection number, path, protocol (HTTP/1.1, HTTP/2.0) and the bytes of the
body sent. Once both ports answer, it prints "HTTP_PORT HTTPS_PORT"
alone on the first line of its output. It runs until it is terminated
(SIGTERM or SIGINT) or the process that started it ends, and then stops
nginx (which also ends by itself when this server process dies).

--certificate picks what the HTTPS side presents:
  good        issued by the CA for 127.0.0.1
  expired     issued by the CA for 127.0.0.1, valid only in 2020
  wrong-host  issued by the CA for another host name
  unknown-ca  for 127.0.0.1, issued by another CA that nobody trusts
  revoked     as good, and revoked in the CA's revocation list, which a
              small HTTP server of this process hands out at the address
              the certificate names
  revocation-unreachable  as good, naming a revocation list at an address
              where nothing answers

--pace FILENAME=stall answers nothing for every file of that name, with the
connection left open (nginx waits on an upstream that never answers).
--rate BYTES sends every response at most BYTES per second (a slow link).
--redirect FROM=TO answers requests for /FROM with a redirect to the full
address TO, in which {http_port} and {https_port} stand for the server's own
ports.
--ports HTTP HTTPS listens on those ports with the certificates already in
STATE, as a server that comes back after an outage.

Usage: webserver.py --root DIR --state DIR --user NAME --password SECRET
                    [--certificate good|expired|wrong-host|unknown-ca|revoked|revocation-unreachable]
                    [--pace FILENAME=stall ...] [--redirect FROM=TO ...] [--rate BYTES]
                    [--ports HTTP HTTPS]
"""
import argparse
import functools
import http.server
import os
import re
import signal
import socket
import subprocess
import sys
import threading
import time

from parentdeath import end_with_parent

CERTIFICATES = ("good", "expired", "wrong-host", "unknown-ca", "revoked", "revocation-unreachable")
START_TIMEOUT = 20.0

CA_CONFIG = """[ca]
default_ca = test_ca
[test_ca]
dir = {dir}
database = {dir}/index.txt
new_certs_dir = {dir}
serial = {dir}/serial
default_md = sha256
policy = any_name
copy_extensions = copy
unique_subject = no
default_crl_days = 30
[any_name]
commonName = supplied
"""

NGINX_CONFIG = """daemon off;
master_process off;
worker_processes 1;
pid {state}/nginx.pid;
error_log {state}/error.log warn;
events {{ worker_connections 256; }}
http {{
    log_format connections '$connection $request_uri $server_protocol $body_bytes_sent';
    access_log {state}/access.log connections;
    sendfile on;
    keepalive_requests 100000;
    default_type application/octet-stream;
    client_body_temp_path {state}/body;
    proxy_temp_path {state}/proxy;
    fastcgi_temp_path {state}/fastcgi;
    uwsgi_temp_path {state}/uwsgi;
    scgi_temp_path {state}/scgi;
    server {{
        listen 127.0.0.1:{http_port};
        listen 127.0.0.1:{https_port} ssl http2;
        ssl_certificate {state}/server.pem;
        ssl_certificate_key {state}/server.key;
        root {root};
        auth_basic "updates";
        auth_basic_user_file {state}/htpasswd;
        limit_rate {rate};
{locations}
    }}
}}
"""


def openssl(*arguments, cwd):
    subprocess.run(["openssl", *arguments], cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


# RSA keys: Wine's certificate chain check (crypt32) now and then refuses a
# valid ECDSA signature, and its Schannel fails handshakes with ECDSA keys.
KEY = ("-newkey", "rsa:2048")


def make_ca(state, name):
    folder = os.path.join(state, name)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "index.txt"), "w"):
        pass
    # A serial of its own for every certificate: Windows keeps what it
    # learnt of a certificate's revocation by its serial number.
    with open(os.path.join(folder, "serial"), "w") as serial:
        serial.write(os.urandom(8).hex() + "\n")
    with open(os.path.join(folder, "ca.cnf"), "w") as config:
        config.write(CA_CONFIG.format(dir=folder))
    openssl("req", "-x509", *KEY, "-nodes", "-keyout", "ca.key", "-out", "ca.pem",
            "-days", "30", "-subj", f"/CN=Updater test CA {name}", cwd=folder)
    return folder


class QuietFileHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *_):
        pass


def serve_revocation_list(folder):
    """Serves FOLDER/ca.crl over HTTP on a free port; returns its address."""
    handler = functools.partial(QuietFileHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return f"http://127.0.0.1:{server.server_address[1]}/ca.crl"


def make_certificates(state, kind):
    """The trusted CA in STATE/ca.pem and the server's key and certificate."""
    trusted = make_ca(state, "trusted-ca")
    os.replace(os.path.join(trusted, "ca.pem"), os.path.join(state, "ca.pem"))
    os.symlink(os.path.join(state, "ca.pem"), os.path.join(trusted, "ca.pem"))
    issuer = make_ca(state, "other-ca") if kind == "unknown-ca" else trusted
    # The address also as a DNS name: Schannel (libcurl on Windows) checks a
    # server's name against the DNS names only when it verifies with a CA file.
    name = "DNS:other-host.invalid" if kind == "wrong-host" else "IP:127.0.0.1,DNS:127.0.0.1"
    extensions = ["-addext", f"subjectAltName={name}"]
    if kind == "revoked":
        extensions += ["-addext", f"crlDistributionPoints=URI:{serve_revocation_list(trusted)}"]
    elif kind == "revocation-unreachable":
        extensions += ["-addext", f"crlDistributionPoints=URI:http://127.0.0.1:{free_port()}/ca.crl"]
    openssl("req", *KEY, "-nodes", "-keyout", "server.key", "-out", "server.csr",
            "-subj", "/CN=updater test server", *extensions, cwd=state)
    validity = ["-startdate", "20200101000000Z", "-enddate", "20200201000000Z"] if kind == "expired" \
        else ["-days", "30"]
    openssl("ca", "-batch", "-notext", "-config", os.path.join(issuer, "ca.cnf"),
            "-cert", os.path.join(issuer, "ca.pem"), "-keyfile", os.path.join(issuer, "ca.key"),
            "-in", "server.csr", "-out", "server.pem", *validity, cwd=state)
    if kind == "revoked":
        ca = ["-config", os.path.join(issuer, "ca.cnf"), "-cert", os.path.join(issuer, "ca.pem"),
              "-keyfile", os.path.join(issuer, "ca.key")]
        openssl("ca", *ca, "-revoke", "server.pem", cwd=state)
        openssl("ca", *ca, "-gencrl", "-out", "ca-crl.pem", cwd=state)
        openssl("crl", "-in", "ca-crl.pem", "-outform", "DER", "-out", os.path.join(trusted, "ca.crl"), cwd=state)


def write_password_file(state, user, password):
    hashed = subprocess.run(["openssl", "passwd", "-apr1", "-stdin"], input=password, text=True,
                            check=True, capture_output=True).stdout.strip()
    with open(os.path.join(state, "htpasswd"), "w") as f:
        f.write(f"{user}:{hashed}\n")


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def silent_upstream():
    """A port that accepts connections and never answers; returns the port."""
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(64)
    held = []

    def hold():
        while True:
            held.append(listener.accept()[0])

    threading.Thread(target=hold, daemon=True).start()
    return listener.getsockname()[1]


def locations(arguments, http_port, https_port):
    blocks = []
    if arguments.stalled:
        upstream = silent_upstream()
    for name in arguments.stalled:
        blocks.append(f"        location ~ /{re.escape(name)}$ {{ proxy_pass http://127.0.0.1:{upstream}; "
                      "proxy_read_timeout 1h; }")
    for source, target in arguments.redirects:
        target = target.replace("{http_port}", str(http_port)).replace("{https_port}", str(https_port))
        blocks.append(f"        location = /{source} {{ return 302 {target}; }}")
    # Redirect targets on other hosts get no password: this folder needs none.
    blocks.append("        location /open/ { auth_basic off; }")
    # The same files with chunked transfer encoding: adding a body (an empty
    # one) takes the length out of the response.
    blocks.append("        location /chunked/ { alias " + os.path.abspath(arguments.root) + "/; "
                  "add_after_body /empty-addition; addition_types *; }")
    blocks.append("        location = /empty-addition { auth_basic off; return 200 \"\"; }")
    return "\n".join(blocks)


def wait_until_listening(ports, nginx):
    deadline = time.monotonic() + START_TIMEOUT
    for port in ports:
        while True:
            if nginx.poll() is not None:
                return False
            try:
                socket.create_connection(("127.0.0.1", port), timeout=1).close()
                break
            except OSError:
                if time.monotonic() > deadline:
                    return False
                time.sleep(0.05)
    return True


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True)
    parser.add_argument("--state", required=True, help="an empty folder for certificates and nginx's files")
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--certificate", choices=CERTIFICATES, default="good")
    parser.add_argument("--pace", action="append", default=[], metavar="FILENAME=stall")
    parser.add_argument("--redirect", action="append", default=[], metavar="FROM=TO")
    parser.add_argument("--ports", type=int, nargs=2, metavar=("HTTP", "HTTPS"),
                        help="listen on these ports, with the certificates already in STATE (a server back after an outage)")
    parser.add_argument("--rate", type=int, default=0, help="bytes per second per response; 0 for no limit")
    arguments = parser.parse_args()
    arguments.stalled = []
    for item in arguments.pace:
        name, _, pace = item.rpartition("=")
        if not name or pace != "stall":
            parser.error(f"--pace wants FILENAME=stall, not {item!r}")
        arguments.stalled.append(name)
    arguments.redirects = [item.split("=", 1) for item in arguments.redirect]
    return arguments


def main():
    end_with_parent()
    arguments = parse_arguments()
    state = os.path.abspath(arguments.state)
    os.makedirs(state, exist_ok=True)
    if not arguments.ports:
        make_certificates(state, arguments.certificate)
    write_password_file(state, arguments.user, arguments.password)
    for attempt in range(5):
        http_port, https_port = arguments.ports or (free_port(), free_port())
        with open(os.path.join(state, "nginx.conf"), "w") as config:
            config.write(NGINX_CONFIG.format(state=state, root=os.path.abspath(arguments.root),
                                             http_port=http_port, https_port=https_port, rate=arguments.rate,
                                             locations=locations(arguments, http_port, https_port)))
        nginx = subprocess.Popen(["nginx", "-p", state, "-c", os.path.join(state, "nginx.conf"),
                                  "-e", os.path.join(state, "error.log")],
                                 stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                 preexec_fn=end_with_parent)
        if wait_until_listening((http_port, https_port), nginx):
            break
        nginx.kill()
        nginx.wait()
    else:
        sys.exit("nginx did not start; see " + os.path.join(state, "error.log"))

    stopping = []

    def stop(*_):
        stopping.append(True)
        nginx.terminate()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    print(http_port, https_port, flush=True)
    nginx.wait()
    if not stopping:
        sys.exit("nginx ended by itself")


if __name__ == "__main__":
    main()
