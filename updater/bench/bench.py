#!/usr/bin/python3
"""Compares the updater with curl fetching the same files from the same local
FTP server: one large file, then many small ones. Prints wall times, their
ratio and the updater's peak memory next to the size of the largest file.

Usage: bench.py DOWNLOAD_PROGRAM MANIFEST_TOOL [--large-mib N] [--small-count N]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
FTP_SERVER = os.path.join(HERE, "..", "tests", "ftpserver.py")
USER, PASSWORD = "bench", "bench-password"
MIB = 1024 * 1024


class FtpServer:
    """The project's test FTP server on 127.0.0.1, serving root."""

    def __init__(self, root):
        self.root = root

    def __enter__(self):
        self.process = subprocess.Popen(
            ["/usr/bin/python3", FTP_SERVER, "--root", self.root, "--user", USER, "--password", PASSWORD],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        port = self.process.stdout.readline().strip()
        if not port.isdigit():
            self.process.kill()
            raise RuntimeError("the FTP server did not start")
        self.base_url = f"ftp://{USER}:{PASSWORD}@127.0.0.1:{port}/"
        return self

    def __exit__(self, *_):
        self.process.terminate()
        self.process.wait()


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


def peak_memory_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def run_updater(program, base_url, app):
    """Runs the updater in a fresh application folder until it has installed
    everything; returns (seconds, peak KiB). An old copy of the main program
    makes the updater log its removal, the last step before completion."""
    shutil.copy(program, os.path.join(app, "download.exe"))
    open(os.path.join(app, "repair.old.exe"), "w").close()
    # A private temporary folder gives the updater its own single-instance
    # keys, so an updater running elsewhere on the machine does not stop it.
    private = tempfile.mkdtemp(prefix="updater-", dir=app)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", QT_LOGGING_RULES="default.debug=true",
               XDG_RUNTIME_DIR=private, TMPDIR=private)
    start = time.monotonic()
    updater = subprocess.Popen([os.path.join(app, "download.exe"), base_url], cwd=app, env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    try:
        for line in updater.stderr:
            if "删除旧程序" in line:
                break
        else:
            code = updater.wait()
            raise RuntimeError(f"the updater ended (exit code {code}) before completing the update")
        seconds = time.monotonic() - start
        peak = peak_memory_kib(updater.pid)
    finally:
        updater.terminate()
        updater.wait()
    return seconds, peak


def curl_config(base_url, names, target):
    config = os.path.join(target, "curl.cfg")
    with open(config, "w") as f:
        for name in names:
            out = os.path.join(target, "files", name)
            f.write(f'url = "{base_url}~repair/{name}"\noutput = "{out}"\n')
    return config


def run_curl_once(base_url, names, target):
    """Fetches the files in one curl invocation, which reuses its connection."""
    config = curl_config(base_url, names, target)
    start = time.monotonic()
    subprocess.run(["curl", "--silent", "--show-error", "--fail", "--create-dirs", "--config", config], check=True)
    return time.monotonic() - start


def run_curl_per_file(base_url, names, target):
    """Fetches each file with a curl process of its own (a fresh connection and
    login per file, as the updater does)."""
    start = time.monotonic()
    for name in names:
        subprocess.run(["curl", "--silent", "--show-error", "--fail", "--create-dirs",
                        "-o", os.path.join(target, "each", name), f"{base_url}~repair/{name}"], check=True)
    return time.monotonic() - start


def bench(label, files, program, manifest_tool):
    with tempfile.TemporaryDirectory(prefix="updater-bench-", dir=os.environ.get("BENCH_TMP")) as root:
        release = make_release(root, files)
        # Written beside the release, so that it does not list itself.
        manifest = os.path.join(root, "QNAPP.xml")
        subprocess.run([manifest_tool, release, manifest], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.move(manifest, os.path.join(release, "QNAPP.xml"))
        with FtpServer(os.path.join(root, "server")) as server:
            curl_dir = os.path.join(root, "curl")
            os.makedirs(curl_dir)
            names = [name for name, _ in files]
            curl_seconds = {"one process for all files": run_curl_once(server.base_url, names, curl_dir)}
            if len(names) > 1:
                curl_seconds["one process per file"] = run_curl_per_file(server.base_url, names, curl_dir)
            app = os.path.join(root, "app")
            os.makedirs(app)
            updater_seconds, peak_kib = run_updater(program, server.base_url, app)
        for name, size in files:
            if os.path.getsize(os.path.join(app, name)) != size:
                raise RuntimeError(f"{name} was not installed completely")
    largest = max(size for _, size in files)
    print(f"{label}:")
    print(f"  download  {updater_seconds:8.2f} s   (fetch, stage, install)")
    for way, seconds in curl_seconds.items():
        print(f"  curl      {seconds:8.2f} s   ({way}); download / curl = {updater_seconds / seconds:.2f}")
    print(f"  download peak memory {peak_kib / 1024:8.1f} MiB, largest file {largest / MIB:8.3f} MiB")
    sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("manifest_tool")
    parser.add_argument("--large-mib", type=int, default=256)
    parser.add_argument("--small-count", type=int, default=500)
    args = parser.parse_args()
    bench(f"one file of {args.large_mib} MiB", [("large.bin", args.large_mib * MIB)],
          args.program, args.manifest_tool)
    bench(f"{args.small_count} files of 4 KiB",
          [(f"small/{i:04d}.dat", 4096) for i in range(args.small_count)],
          args.program, args.manifest_tool)


if __name__ == "__main__":
    main()
