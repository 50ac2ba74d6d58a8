"""For the test servers: a process that ends (SIGTERM) when the process that
started it ends, even when that one is killed without a chance to stop its
children (a test past its time-out, a crash)."""
import ctypes
import signal

PR_SET_PDEATHSIG = 1


def end_with_parent():
    """Asks the kernel for SIGTERM when the parent ends. Also usable as a
    subprocess preexec_fn, for a child that should end with this process."""
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, int(signal.SIGTERM))
