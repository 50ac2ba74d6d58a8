#!/usr/bin/python3
"""Compares the updater with curl fetching the same files from the same local
server, over FTP (the project's test FTP server), over HTTPS (the test
nginx, curl given its test CA) and over HTTPS through an HTTP proxy with
Basic authentication (tinyproxy): one large file, then many small ones.
Prints wall times, their ratio and the updater's peak memory next to the
size of the largest file; beside curl's time also the time until its files
are synced to the disk, which the updater must wait for before it installs
them. Last, the large file once more over FTP, with the
connection dropped at half, and with the updater killed at about half and
started again: what the server sent, against the file.

With --wine, the Windows builds under Wine instead: download.exe of
dist/windows beside curl.exe built from the same libcurl sources, for the
large file over HTTPS and the small ones over FTP.

Usage: bench.py DOWNLOAD_PROGRAM MANIFEST_TOOL [--large-mib N] [--small-count N] [--wine CURL_EXE]
"""
import argparse
import glob
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
FTP_SERVER = os.path.join(HERE, "..", "tests", "ftpserver.py")
WEB_SERVER = os.path.join(HERE, "..", "tests", "webserver.py")
PROXY_SERVER = os.path.join(HERE, "..", "tests", "proxyserver.py")
# tinyproxy takes letters and digits only.
PROXY_USER, PROXY_PASSWORD = "benchproxy", "benchproxy7"
USER, PASSWORD = "bench", "bench-password"
MIB = 1024 * 1024
REPEAT = 3
# download's exit code for an update that installed files.
UPDATE_COMPLETED = 0


class FtpServer:
    """The project's test FTP server on 127.0.0.1, serving root; options go
    to ftpserver.py as they are."""

    def __init__(self, root, options=()):
        self.root = root
        self.options = list(options)

    def __enter__(self):
        self.transfer_log = tempfile.mktemp(prefix="ftp-transfers-", dir=os.path.dirname(self.root))
        self.process = subprocess.Popen(
            ["/usr/bin/python3", FTP_SERVER, "--root", self.root, "--user", USER, "--password", PASSWORD,
             "--transfer-log", self.transfer_log, *self.options],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        port = self.process.stdout.readline().strip()
        if not port.isdigit():
            self.process.kill()
            raise RuntimeError("the FTP server did not start")
        self.base_url = f"ftp://{USER}:{PASSWORD}@127.0.0.1:{port}/"
        return self

    def bytes_sent(self):
        """Bytes of files sent so far, from the server's transfer log."""
        if not os.path.exists(self.transfer_log):
            return 0
        with open(self.transfer_log) as log:
            return sum(int(line.split()[-1]) for line in log if line.strip())

    def __exit__(self, *_):
        self.process.terminate()
        self.process.wait()


class HttpsServer:
    """The project's test web server (nginx) on 127.0.0.1, serving root over
    HTTPS with a test CA, whose certificate is ca_file; with rate, each
    response is sent at most that many bytes per second."""

    def __init__(self, root, rate=0):
        self.root = root
        self.rate = rate

    def __enter__(self):
        self.state = tempfile.mkdtemp(prefix="web-", dir=os.path.dirname(self.root))
        self.process = subprocess.Popen(
            ["/usr/bin/python3", WEB_SERVER, "--root", self.root, "--state", self.state,
             "--user", USER, "--password", PASSWORD, "--rate", str(self.rate)],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        ports = self.process.stdout.readline().split()
        if len(ports) != 2:
            self.process.kill()
            raise RuntimeError("the web server did not start")
        self.base_url = f"https://{USER}:{PASSWORD}@127.0.0.1:{ports[1]}/"
        self.ca_file = os.path.join(self.state, "ca.pem")
        return self

    def bytes_sent(self):
        """Bytes of bodies sent so far, from nginx's access log."""
        with open(os.path.join(self.state, "access.log")) as log:
            return sum(int(line.split()[-1]) for line in log if line.strip())

    def __exit__(self, *_):
        self.process.terminate()
        self.process.wait()


class ProxiedHttpsServer(HttpsServer):
    """The test web server, reached through the test HTTP proxy (proxy)."""

    def __enter__(self):
        super().__enter__()
        self.proxy_state = tempfile.mkdtemp(prefix="proxy-", dir=os.path.dirname(self.root))
        self.proxy_process = subprocess.Popen(
            ["/usr/bin/python3", PROXY_SERVER, "--kind", "http", "--state", self.proxy_state,
             "--user", PROXY_USER, "--password", PROXY_PASSWORD],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        port = self.proxy_process.stdout.readline().strip()
        if not port.isdigit():
            self.proxy_process.kill()
            super().__exit__()
            raise RuntimeError("the proxy did not start")
        self.proxy = f"http://{PROXY_USER}:{PROXY_PASSWORD}@127.0.0.1:{port}"
        return self

    def __exit__(self, *_):
        self.proxy_process.terminate()
        self.proxy_process.wait()
        super().__exit__()


SERVERS = {"FTP": FtpServer, "HTTPS": HttpsServer, "HTTPS via proxy": ProxiedHttpsServer}


def make_release(root, files):
    release = os.path.join(root, "server", "~repair")
    os.makedirs(release)
    for name, size in files:
        path = os.path.join(release, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            block = os.urandom(min(size, MIB))
            left = size
            while left > 0:
                f.write(block[:left])
                left -= len(block)
    return release


# Set by --wine: Windows programs (download.exe of dist/windows, curl.exe)
# run through Wine.
WINE = None


def install_updater(program, server, app):
    """The updater in the application folder app: the program (under Wine,
    with the DLLs and plugins of its folder) and the server's CA."""
    if WINE:
        shutil.copytree(os.path.dirname(program), app, dirs_exist_ok=True)
    else:
        shutil.copy(program, os.path.join(app, "download.exe"))
    if hasattr(server, "ca_file"):
        os.makedirs(os.path.join(app, "config"), exist_ok=True)
        shutil.copy(server.ca_file, os.path.join(app, "config", "ca-certificates.pem"))


def start_updater(server, app):
    """Starts the updater installed in the application folder app, to fetch
    from server and end by itself."""
    # A private temporary folder gives the updater its own single-instance
    # keys, so an updater running elsewhere on the machine does not stop it.
    # The folders stay until the end of the benchmark: Unix derives the keys
    # from the key files' inodes, and a reused inode would meet the guard
    # that an earlier run, stopped by a signal, left behind.
    private = tempfile.mkdtemp(prefix="updater-", dir=os.path.dirname(app))
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=private, TMPDIR=private)
    proxy = ["--proxy", server.proxy] if hasattr(server, "proxy") else ["--proxy", "direct"]
    launcher = ["wine"] if WINE else []
    return subprocess.Popen([*launcher, os.path.join(app, "download.exe"), "--close-when-done", *proxy, server.base_url],
                            cwd=app, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class MemoryWatch:
    """Samples a process's resident memory every few milliseconds until it
    ends: the peaks of its private (anonymous) pages and of mapped file
    pages, in KiB, kept apart."""

    FIELDS = ("RssAnon", "RssFile", "RssShmem")

    def __init__(self, pid):
        self.path = f"/proc/{pid}/status"
        self.peak = dict.fromkeys(self.FIELDS, 0)
        self.thread = threading.Thread(target=self._watch, daemon=True)
        self.thread.start()

    def _watch(self):
        while True:
            try:
                with open(self.path) as status:
                    for line in status:
                        name, _, value = line.partition(":")
                        if name in self.peak:
                            self.peak[name] = max(self.peak[name], int(value.split()[0]))
            except (OSError, ValueError, IndexError):
                return  # ended (or a zombie without memory figures)
            time.sleep(0.005)

    def join(self):
        self.thread.join()


def run_updater(program, server, app):
    """Runs the updater in an application folder until it has installed
    everything and ended by itself; returns (seconds, peak KiB, MemoryWatch).
    The time runs from the start of the process to its end, as for curl."""
    install_updater(program, server, app)
    start = time.monotonic()
    updater = start_updater(server, app)
    memory = MemoryWatch(updater.pid)
    # wait4 gives the ended child's peak memory (ru_maxrss, KiB on Linux).
    _, status, usage = os.wait4(updater.pid, 0)
    memory.join()
    seconds = time.monotonic() - start
    updater.returncode = os.waitstatus_to_exitcode(status)
    if updater.returncode != UPDATE_COMPLETED:
        raise RuntimeError(f"the update did not complete (exit code {updater.returncode})")
    return seconds, usage.ru_maxrss, memory


def native(path):
    """path as the curl that runs sees it: Wine's drive Z: is the root."""
    return "Z:" + path if WINE else path


def curl_config(base_url, names, target):
    config = os.path.join(target, "curl.cfg")
    with open(config, "w") as f:
        for name in names:
            out = native(os.path.join(target, "files", name))
            f.write(f'url = "{base_url}~repair/{name}"\noutput = "{out}"\n')
    return config


def run_curl_once(server, names, target):
    """Fetches the files in one curl invocation, which reuses its connection;
    returns its time, and the time until its files were also on the disk
    (synced one by one, as the updater does before it installs)."""
    config = curl_config(server.base_url, names, target)
    trust = ["--cacert", native(server.ca_file)] if hasattr(server, "ca_file") else []
    trust += ["--proxy", server.proxy] if hasattr(server, "proxy") else ["--noproxy", "*"]
    curl = ["wine", WINE] if WINE else ["curl"]
    start = time.monotonic()
    subprocess.run([*curl, "--silent", "--show-error", "--fail", "--create-dirs", *trust, "--config", native(config)],
                   check=True)
    fetched = time.monotonic() - start
    for name in names:
        fd = os.open(os.path.join(target, "files", name), os.O_RDONLY)
        os.fsync(fd)
        os.close(fd)
    return fetched, time.monotonic() - start


def bench(label, files, program, manifest_tool, before=None):
    with tempfile.TemporaryDirectory(prefix="updater-bench-", dir=os.environ.get("BENCH_TMP")) as root:
        release = make_release(root, files)
        # Written beside the release, so that it does not list itself.
        manifest = os.path.join(root, "QNAPP.xml")
        subprocess.run([manifest_tool, release, manifest], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.move(manifest, os.path.join(release, "QNAPP.xml"))
        names = [name for name, _ in files]
        largest = max(size for _, size in files)
        print(f"{label}:")
        for scheme, Server in SERVERS.items():
            if WINE and (scheme, largest > MIB) not in (("HTTPS", True), ("FTP", False)):
                continue  # the Windows rows: the large file over HTTPS, the small ones over FTP
            curl_runs, synced_runs, updater_runs, before_runs, peak_kib = [], [], [], [], 0
            with Server(os.path.join(root, "server")) as server:
                for _ in range(REPEAT):
                    curl_dir = os.path.join(root, "curl-" + scheme)
                    os.makedirs(curl_dir)
                    fetched, synced = run_curl_once(server, names, curl_dir)
                    curl_runs.append(fetched)
                    synced_runs.append(synced)
                    shutil.rmtree(curl_dir)
                    app = os.path.join(root, "app-" + scheme)
                    for runs, updater in ((updater_runs, program), (before_runs, before)):
                        if not updater:
                            continue
                        os.makedirs(app)
                        seconds, peak, _ = run_updater(updater, server, app)
                        runs.append(seconds)
                        if updater == program:
                            peak_kib = max(peak_kib, peak)
                        for name, size in files:
                            if os.path.getsize(os.path.join(app, name)) != size:
                                raise RuntimeError(f"{name} was not installed completely")
                        shutil.rmtree(app)
            curl_seconds = statistics.median(curl_runs)
            synced_seconds = statistics.median(synced_runs)
            updater_seconds = statistics.median(updater_runs)
            print(f"  {scheme:15}  download {updater_seconds:6.2f} s (fetch, stage, install)   "
                  f"curl {curl_seconds:6.2f} s (one process)   download / curl = {updater_seconds / curl_seconds:5.2f}"
                  f"   download peak memory {peak_kib / 1024:6.1f} MiB (largest file {largest / MIB:.3f} MiB)")
            print(f"  {'':15}  curl, its files then synced {synced_seconds:6.2f} s   "
                  f"download / (curl + sync) = {updater_seconds / synced_seconds:5.2f}")
            if before_runs:
                before_seconds = statistics.median(before_runs)
                print(f"  {'':15}  download before {before_seconds:6.2f} s   "
                      f"before / (curl + sync) = {before_seconds / synced_seconds:5.2f}")
            sys.stdout.flush()


def sent_of(log, name):
    """The bytes the FTP server's transfer log says it sent of name."""
    with open(log) as f:
        return sum(int(line.split()[-1]) for line in f if line.split()[0] == name)


def kill_at_half(program, server, app, size):
    """Starts the updater and kills it (SIGKILL) once its staged part of
    large.bin holds half of it; returns the bytes the part holds."""
    install_updater(program, server, app)
    updater = start_updater(server, app)
    part = None
    while updater.poll() is None:
        parts = glob.glob(os.path.join(app, "cache", "update_temp", ".large.bin.*.part"))
        part = parts[0] if parts else None
        if part and os.path.getsize(part) >= size // 2:
            updater.kill()
            break
        time.sleep(0.002)
    updater.wait()
    if not part:
        raise RuntimeError("the updater ended before its part held half of the file")
    return os.path.getsize(part)


def bench_resume(program, manifest_tool, mib):
    """A run whose transfer the server cuts at half, and a run killed at
    about half followed by one more: the bytes the server sent for each
    against the file's size."""
    size = mib * MIB
    with tempfile.TemporaryDirectory(prefix="updater-bench-", dir=os.environ.get("BENCH_TMP")) as root:
        release = make_release(root, [("large.bin", size)])
        manifest = os.path.join(root, "QNAPP.xml")
        subprocess.run([manifest_tool, release, manifest], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.move(manifest, os.path.join(release, "QNAPP.xml"))
        print(f"one file of {mib} MiB over FTP, continued:")
        cut = os.path.join(root, "app-cut")
        os.makedirs(cut)
        with FtpServer(os.path.join(root, "server"), ["--pace", "large.bin=cut"]) as server:
            seconds, _, _ = run_updater(program, server, cut)
            sent = sent_of(server.transfer_log, "large.bin")
        print(f"  connection dropped at half: installed in {seconds:.2f} s; the server sent "
              f"{sent / MIB:.1f} MiB = {sent / size:.2f} x the file")
        killed = os.path.join(root, "app-killed")
        os.makedirs(killed)
        with FtpServer(os.path.join(root, "server")) as server:
            held = kill_at_half(program, server, killed, size)
            time.sleep(0.5)  # the server logs the transfer the kill ended
            before = sent_of(server.transfer_log, "large.bin")
            seconds, _, _ = run_updater(program, server, killed)
            rest = sent_of(server.transfer_log, "large.bin") - before
        for app in (cut, killed):
            if os.path.getsize(os.path.join(app, "large.bin")) != size:
                raise RuntimeError("large.bin was not installed completely")
        print(f"  updater killed with {held / MIB:.1f} MiB staged: the next run installed in {seconds:.2f} s; "
              f"the server sent it {rest / MIB:.1f} MiB (the rest: {(size - held) / MIB:.1f} MiB)")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("manifest_tool")
    parser.add_argument("--large-mib", type=int, default=256)
    parser.add_argument("--small-count", type=int, default=500)
    parser.add_argument("--before", help="another build of download, timed beside it in the same rows")
    parser.add_argument("--wine", metavar="CURL_EXE",
                        help="PROGRAM is download.exe in dist/windows; it and this curl.exe (from the same libcurl "
                             "sources) run under Wine: the large file over HTTPS, the small ones over FTP")
    args = parser.parse_args()
    global WINE
    WINE = args.wine
    bench(f"one file of {args.large_mib} MiB", [("large.bin", args.large_mib * MIB)],
          args.program, args.manifest_tool, args.before)
    bench(f"{args.small_count} files of 4 KiB",
          [(f"small/{i:04d}.dat", 4096) for i in range(args.small_count)],
          args.program, args.manifest_tool, args.before)
    if not WINE:
        bench_resume(args.program, args.manifest_tool, args.large_mib)


if __name__ == "__main__":
    main()
