#!/usr/bin/python3
"""Interrupts test runs as Ctrl-C does (SIGINT to the run's process group)
while a test is under way, then lists the processes the run left behind:
there must be none (no Xvfb, Xephyr, wineserver, FTP server, nginx, ...).

This process makes itself the "child subreaper" of everything it starts, so
a process that leaves its parent (wineserver, which detaches into a session
of its own) or is orphaned by an interrupt stays below it and is counted.

Expects the program built; scripts/test.sh runs it after that program's
suite (never beside it: a session starts by ending what is left of an
earlier one in its Wine prefix).
Usage: interrupt_test.py marker|updater
"""
import ctypes
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SESSION = os.path.join(REPO, "scripts", "lib", "session.sh")
PR_SET_CHILD_SUBREAPER = 36
START_LIMIT = 180   # seconds until the test under way has started its processes
STOP_LIMIT = 30     # seconds for the run to end once interrupted

# What to interrupt: a name, the command (as scripts/test.sh runs it) and its
# folder, and the processes that show the test is under way (patterns of
# command lines, each of which must be running before the interrupt).
# The runs' logs would replace those of the real suites, so they go to a
# folder of their own. Not /dev/null: CTest writes a log under a temporary
# name and renames it over the one named, which would turn the machine's
# /dev/null into a plain file.
RUN_LOGS = tempfile.TemporaryDirectory(prefix="interrupt-test-")
QUIET = ["--output-log", os.path.join(RUN_LOGS.name, "ctest.log"),
         "--output-junit", os.path.join(RUN_LOGS.name, "ctest.xml")]
RUNS = [
    ("a Wine test of the marker",
     ["bash", SESSION, "marker", "ctest", "--preset", "marker", "-R", "^EndToEnd", *QUIET], "marker",
     [r"^Xvfb ", r"wineserver", r"endtoend_test\.exe", r"lumbra\.exe"]),
    ("the marker on three monitors",
     ["bash", SESSION, "marker", "ctest", "--preset", "marker", "-R", "^MonitorsEndToEnd$", *QUIET], "marker",
     [r"^Xephyr ", r"monitors_endtoend_test\.exe", r"lumbra\.exe"]),
    ("the updater's start-up test (FTP server, virtual display)",
     ["ctest", "--preset", "updater", "-R", "^startup$", *QUIET], "updater",
     [r"^Xvfb ", r"ftpserver\.py", r"/download "]),
    ("the updater's transfers (FTP server, nginx)",
     ["ctest", "--preset", "updater", "-R", "^fetcher$", *QUIET], "updater",
     [r"ftpserver\.py", r"^nginx"]),
]


def processes():
    """pid -> (parent pid, command line) of every process."""
    table = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            with open(f"/proc/{entry}/cmdline", "rb") as cmdline:
                command = cmdline.read().replace(b"\0", b" ").decode(errors="replace").strip()
        except OSError:
            continue
        if fields[0] == "Z":
            continue
        table[int(entry)] = (int(fields[1]), command)
    return table


def descendants():
    """The running processes below this one: pid -> command line."""
    table = processes()
    below = {}
    changed = True
    while changed:
        changed = False
        for pid, (parent, command) in table.items():
            if pid not in below and (parent == os.getpid() or parent in below):
                below[pid] = command
                changed = True
    return below


def reap():
    """Collects the exit status of ended children (adopted ones included)."""
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def listing(title, below):
    print(f"  {title}:")
    for pid, command in sorted(below.items()):
        print(f"    {pid:>7}  {command[:150]}")
    if not below:
        print("    (none)")


def interrupt(name, command, folder, under_way):
    print(f"Interrupting {name}: {' '.join(command)}", flush=True)
    output = tempfile.TemporaryFile()
    run = subprocess.Popen(command, cwd=os.path.join(REPO, folder), stdin=subprocess.DEVNULL,
                           stdout=output, stderr=subprocess.STDOUT, start_new_session=True)
    deadline = time.monotonic() + START_LIMIT
    while True:
        below = descendants()
        missing = [p for p in under_way if not any(re.search(p, c) for c in below.values())]
        if not missing:
            break
        if run.poll() is not None or time.monotonic() > deadline:
            listing("running", below)
            print(f"  FAILED: the run never had {', '.join(missing)} under way (exit code {run.poll()})")
            output.seek(0)
            print(output.read().decode(errors="replace")[-3000:])
            os.killpg(run.pid, signal.SIGKILL) if run.poll() is None else None
            return False
        time.sleep(0.2)
    listing("under way when interrupted", below)
    os.killpg(run.pid, signal.SIGINT)
    try:
        run.wait(STOP_LIMIT)
    except subprocess.TimeoutExpired:
        print(f"  FAILED: the run did not end within {STOP_LIMIT} s of the interrupt")
    # What outlives the run is adopted here; give it time to end by itself (a
    # Qt test that got the signal prints its stack through gdb first).
    deadline = time.monotonic() + STOP_LIMIT
    while True:
        reap()
        left = descendants()
        if not left or time.monotonic() > deadline:
            break
        time.sleep(0.2)
    listing("left behind after the interrupt", left)
    for pid in left:
        os.kill(pid, signal.SIGKILL)
    reap()
    return run.returncode is not None and not left


def main():
    if len(sys.argv) != 2 or sys.argv[1] not in ("marker", "updater"):
        sys.exit(__doc__)
    if ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1) != 0:
        sys.exit("cannot become a child subreaper")
    passed = [interrupt(*run) for run in RUNS if run[2] == sys.argv[1]]
    print("Interrupted runs left nothing behind." if all(passed) else "An interrupted run left processes behind.")
    sys.exit(0 if all(passed) else 1)


if __name__ == "__main__":
    main()
