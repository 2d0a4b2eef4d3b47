"""Other programs that hold a serial device, the way a technician meets a
busy port: a script under flock(1), or a terminal program such as picocom."""

import fcntl
import os
import pty
import signal
import subprocess

from operator_input import wait_until


def is_locked(device):
    fd = os.open(device, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except BlockingIOError:
        return True
    else:
        fcntl.flock(fd, fcntl.LOCK_UN)
        return False
    finally:
        os.close(fd)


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
