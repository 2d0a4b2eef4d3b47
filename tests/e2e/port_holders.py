"""Other programs that hold a serial device, the way a technician meets a
busy port: a script under flock(1), or a terminal program such as picocom."""

import os
import pty
import signal
import subprocess

from operator_input import wait_until


def is_locked(device):
    """Whether a flock or POSIX lock is held on device, read from /proc/locks:
    taking the lock to find out would make a holder that starts meanwhile
    (picocom) fail with "cannot lock"."""
    node = os.stat(device)
    for line in open("/proc/locks", encoding="ascii", errors="replace"):
        fields = line.split()
        if "->" in fields or len(fields) < 6:
            continue  # a waiter, not a holder
        where = fields[5].split(":")
        if len(where) == 3 and (int(where[0], 16), int(where[1], 16), int(where[2])) == (
                os.major(node.st_dev), os.minor(node.st_dev), node.st_ino):
            return True
    return False


class Holder:
    """Runs argv (with DEVICE replaced) on a terminal of its own until
    released; ready once the device is locked."""

    def __init__(self, argv, device):
        self.master, slave = pty.openpty()
        self.process = subprocess.Popen([device if a == "DEVICE" else a for a in argv],
                                        stdin=slave, stdout=slave, stderr=slave,
                                        start_new_session=True)
        os.close(slave)
        wait_until(lambda: is_locked(device) or self.process.poll() is not None, 10,
                   "%s to take %s" % (argv[0], device))
        if self.process.poll() is not None:
            raise RuntimeError("%s ended: %r" % (argv[0], os.read(self.master, 4096)))

    def release(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            self.process.wait(5)
        os.close(self.master)


HOLDERS = {
    "flock": ["flock", "--exclusive", "DEVICE", "sleep", "600"],
    "picocom": ["picocom", "--quiet", "--baud", "9600", "DEVICE"],
}
