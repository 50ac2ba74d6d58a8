#!/usr/bin/python3
"""Updates by patch against updates of the whole file, with the project's
test servers: a data file with 8 changed regions of 64 KiB and 1 MiB
inserted in the middle, the previous release's copy in the application
folder. Prints, per server, the bytes the server sent (from its log) and
the wall time of the update with the patch and of the whole file, the same
over HTTPS limited to 100 Mbit/s, and for the patched update of a larger
file the peak private (anonymous) memory of the updater apart from its
mapped file pages.

Usage: patchbench.py DOWNLOAD_PROGRAM MANIFEST_TOOL [--mib N] [--memory-mib N]
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile

from bench import MIB, FtpServer, HttpsServer, run_updater

KIB = 1024
CHANGED_REGIONS = 8
REGION = 64 * KIB
INSERTED = MIB
# 100 Mbit/s.
SLOW_LINK_BYTES_PER_SECOND = 100_000_000 // 8


def write_random(path, size):
    with open(path, "wb") as f:
        for _ in range(size // MIB):
            f.write(os.urandom(MIB))


def make_releases(root, size, manifest_tool):
    """previous/large.bin and server/~repair/large.bin (the previous one
    changed), with the manifest and patches made by the publisher's tool."""
    previous = os.path.join(root, "previous")
    release = os.path.join(root, "server", "~repair")
    os.makedirs(previous)
    os.makedirs(release)
    old = os.path.join(previous, "large.bin")
    new = os.path.join(release, "large.bin")
    write_random(old, size)
    shutil.copy(old, new)
    chooser = random.Random(24)
    with open(new, "r+b") as f:
        for _ in range(CHANGED_REGIONS):
            f.seek(chooser.randrange(0, size - REGION))
            f.write(os.urandom(REGION))
        f.seek(size // 2)
        tail = f.read()
        f.seek(size // 2)
        f.write(os.urandom(INSERTED))
        f.write(tail)
    manifest = os.path.join(root, "QNAPP.xml")
    subprocess.run([manifest_tool, "--previous", previous, release, manifest], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    shutil.move(manifest, os.path.join(release, "QNAPP.xml"))
    return old, new


def update(program, server, root, name, earlier):
    """One update into a fresh application folder holding earlier (or
    nothing); returns (bytes sent, seconds, MemoryWatch)."""
    app = os.path.join(root, "app-" + name)
    os.makedirs(app)
    if earlier:
        shutil.copy(earlier, os.path.join(app, "large.bin"))
    sent_before = server.bytes_sent()
    seconds, _, memory = run_updater(program, server, app)
    sent = server.bytes_sent() - sent_before
    if subprocess.run(["cmp", "-s", os.path.join(app, "large.bin"),
                       os.path.join(root, "server", "~repair", "large.bin")]).returncode != 0:
        raise RuntimeError(f"{name}: the installed file differs from the release")
    shutil.rmtree(app)
    return sent, seconds, memory


def compare(program, label, server, root, old, size):
    patched = update(program, server, root, "patched", old)
    whole = update(program, server, root, "whole", None)
    print(f"  {label:24} patched {patched[0] / MIB:8.2f} MiB {patched[1]:6.2f} s   "
          f"whole {whole[0] / MIB:8.2f} MiB {whole[1]:6.2f} s   "
          f"fetched {100 * patched[0] / size:5.2f} % of the file, {whole[1] / patched[1]:5.1f} x faster")
    sys.stdout.flush()


def bench_sizes_and_times(program, manifest_tool, mib):
    with tempfile.TemporaryDirectory(prefix="patch-bench-", dir=os.environ.get("BENCH_TMP")) as root:
        old, new = make_releases(root, mib * MIB, manifest_tool)
        size = os.path.getsize(new)
        print(f"one file of {mib} MiB, 8 regions of 64 KiB changed, 1 MiB inserted (patch {patch_size(root)} bytes):")
        served = os.path.join(root, "server")
        with FtpServer(served) as server:
            compare(program, "FTP", server, root, old, size)
        with HttpsServer(served) as server:
            compare(program, "HTTPS", server, root, old, size)
        with HttpsServer(served, rate=SLOW_LINK_BYTES_PER_SECOND) as server:
            compare(program, "HTTPS at 100 Mbit/s", server, root, old, size)


def patch_size(root):
    release = os.path.join(root, "server", "~repair")
    return sum(os.path.getsize(os.path.join(release, name)) for name in os.listdir(release) if name.endswith(".zpatch"))


def bench_memory(program, manifest_tool, mib):
    with tempfile.TemporaryDirectory(prefix="patch-bench-", dir=os.environ.get("BENCH_TMP")) as root:
        old, _ = make_releases(root, mib * MIB, manifest_tool)
        with FtpServer(os.path.join(root, "server")) as server:
            sent, seconds, memory = update(program, server, root, "patched", old)
        peak = memory.peak
        print(f"patched update of {mib} MiB over FTP: {seconds:.2f} s, {sent / MIB:.2f} MiB fetched; peak resident memory: "
              f"private (anonymous) {peak['RssAnon'] / 1024:.1f} MiB, mapped file pages {peak['RssFile'] / 1024:.1f} MiB, "
              f"shared {peak['RssShmem'] / 1024:.1f} MiB")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("manifest_tool")
    parser.add_argument("--mib", type=int, default=256)
    parser.add_argument("--memory-mib", type=int, default=1024, help="0 leaves the memory row out")
    args = parser.parse_args()
    bench_sizes_and_times(args.program, args.manifest_tool, args.mib)
    if args.memory_mib:
        bench_memory(args.program, args.manifest_tool, args.memory_mib)


if __name__ == "__main__":
    main()
