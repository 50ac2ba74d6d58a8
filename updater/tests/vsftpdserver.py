#!/usr/bin/python3
"""vsftpd for the updater's tests: FTPS as sites that use it configure it.

Runs Debian's vsftpd (as root) in the foreground on a free port of
127.0.0.1, printed alone on the first line of the output once it listens,
serving one folder read-only to one local account with a password. TLS is
required for logins and data, and every data connection must resume the
control connection's TLS session (require_ssl_reuse=YES), with explicit
(AUTH TLS, ftpes://) or implicit (ftps://) TLS. The test CA and the server's
certificate are made at start as for webserver.py; the CA to trust is
STATE/ca.pem.

The account (USER) is a local system account made for this server, with
the folder as its home and no login shell, with the password given here (tests give random
ones); it is removed when the server ends, with the PAM service made for
it. vsftpd serves the folder with the account's
rights: the folder is made readable for everyone, and the temporary folders
above it traversable.

It runs until it is terminated (SIGTERM or SIGINT) or the process that
started it ends.

Usage: vsftpdserver.py --root DIR --state DIR --user NAME --password SECRET --tls explicit|implicit
"""
import argparse
import os
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import time

from parentdeath import end_with_parent
from webserver import free_port, make_certificates

VSFTPD = "/usr/sbin/vsftpd"
START_TIMEOUT = 10.0


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True, help="folder served as /")
    parser.add_argument("--state", required=True, help="a folder for the configuration and certificates")
    parser.add_argument("--user", required=True, help="the account to make (it must not exist)")
    parser.add_argument("--password", required=True)
    parser.add_argument("--tls", choices=("explicit", "implicit"), required=True)
    return parser.parse_args()


def make_account(user, password, root):
    hashed = subprocess.run(["openssl", "passwd", "-6", "-stdin"], input=password, text=True,
                            check=True, capture_output=True).stdout.strip()
    subprocess.run(["useradd", "--system", "--no-create-home", "--home-dir", root,
                    "--shell", "/usr/sbin/nologin", "--password", hashed, user], check=True)


def open_to_account(root):
    """Everyone may read the served tree; the temporary folders above it
    (made 0700 by the tests) become traversable."""
    for folder, _, files in os.walk(root):
        os.chmod(folder, os.stat(folder).st_mode | 0o555)
        for name in files:
            path = os.path.join(folder, name)
            os.chmod(path, os.stat(path).st_mode | 0o444)
    temporary = os.path.realpath(tempfile.gettempdir())
    above = os.path.dirname(root)
    while above.startswith(temporary + os.sep):
        mode = os.stat(above).st_mode
        if not mode & stat.S_IXOTH:
            os.chmod(above, mode | stat.S_IXOTH)
        above = os.path.dirname(above)


def write_pam_service(port):
    """A PAM service that checks the account's password alone (the system's
    vsftpd service also wants a login shell)."""
    name = f"updater-test-vsftpd-{port}"
    with open(os.path.join("/etc/pam.d", name), "w") as f:
        f.write("auth required pam_unix.so\naccount required pam_unix.so\nsession required pam_permit.so\n")
    return name


def write_configuration(arguments, state, port, pam_service):
    settings = {
        "listen": "YES", "listen_ipv6": "NO", "listen_address": "127.0.0.1", "listen_port": port,
        "background": "NO", "anonymous_enable": "NO", "local_enable": "YES", "write_enable": "NO",
        "chroot_local_user": "YES", "pam_service_name": pam_service,
        "userlist_enable": "NO", "seccomp_sandbox": "NO", "isolate_network": "NO",
        "ssl_enable": "YES", "rsa_cert_file": os.path.join(state, "server.pem"),
        "rsa_private_key_file": os.path.join(state, "server.key"),
        "force_local_logins_ssl": "YES", "force_local_data_ssl": "YES", "require_ssl_reuse": "YES",
        "implicit_ssl": "YES" if arguments.tls == "implicit" else "NO",
        "pasv_enable": "YES", "xferlog_enable": "YES", "vsftpd_log_file": os.path.join(state, "vsftpd.log"),
        "log_ftp_protocol": "YES",
    }
    path = os.path.join(state, "vsftpd.conf")
    with open(path, "w") as f:
        f.writelines(f"{key}={value}\n" for key, value in settings.items())
    return path


def wait_until_listening(server, port):
    deadline = time.monotonic() + START_TIMEOUT
    while time.monotonic() < deadline:
        if server.poll() is not None:
            sys.exit(f"vsftpd ended at start ({server.returncode})")
        with socket.socket() as probe:
            if probe.connect_ex(("127.0.0.1", port)) == 0:
                return
        time.sleep(0.05)
    sys.exit("vsftpd did not listen")


def main():
    end_with_parent()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    arguments = parse_arguments()
    arguments.root = os.path.realpath(arguments.root)
    if not os.path.isdir(arguments.root):
        sys.exit(f"no such folder: {arguments.root}")
    state = os.path.realpath(arguments.state)
    os.makedirs(state, exist_ok=True)
    open_to_account(arguments.root)
    make_certificates(state, "good")
    port = free_port()
    pam_service = write_pam_service(port)
    server = None
    made = False
    try:
        make_account(arguments.user, arguments.password, arguments.root)
        made = True
        configuration = write_configuration(arguments, state, port, pam_service)
        server = subprocess.Popen([VSFTPD, configuration], stdin=subprocess.DEVNULL, preexec_fn=end_with_parent)
        wait_until_listening(server, port)
        print(port, flush=True)
        server.wait()
    finally:
        if server is not None and server.poll() is None:
            server.terminate()
            server.wait()
        if made:
            subprocess.run(["userdel", "--force", arguments.user], check=False)
        os.remove(os.path.join("/etc/pam.d", pam_service))


if __name__ == "__main__":
    main()
