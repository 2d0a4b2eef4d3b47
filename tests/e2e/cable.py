"""A virtual null-modem cable from a COM port of a port map (mapped by
testrs232-ports) to a far end, which the test drives like the equipment on
the other side."""

import os
import select
import signal
import subprocess
import termios
import time
import tty

from operator_input import wait_until

SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts")


class NullModem:
    def __init__(self, config_home, near, far):
        """Cables `near` (a COM port of the map in `config_home`) to `far`
        (a path); `far_end()` gives the other side to drive."""
        self.links = (os.path.join(config_home, "testrs232", "ports", near), far)
        # The built command, or the one given (an installed package's).
        ports = os.environ.get("TESTRS232_PORTS") or os.path.join(os.environ["TESTRS232_BUILD_DIR"], "testrs232-ports")
        environment = dict(os.environ, XDG_CONFIG_HOME=config_home, TESTRS232_PORTS=ports)
        self.process = subprocess.Popen([os.path.join(SCRIPTS, "null-modem"), near, far], env=environment,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                        start_new_session=True)
        wait_until(lambda: all(os.path.islink(link) for link in self.links) or self._ended(),
                   10, "the null-modem cable")
        if self._ended():
            raise RuntimeError("null-modem: " + self.process.stderr.read().decode())

    def _ended(self):
        return self.process.poll() is not None

    def far_end(self):
        return FarEnd(self.links[1], os.path.realpath(self.links[0]))

    def close(self):
        if not self._ended():
            os.killpg(self.process.pid, signal.SIGTERM)
            self.process.wait(5)
        self.process.stderr.close()


class FarEnd:
    """The other side of the cable, raw: every byte as it travels.
    `near_device` is the pseudo-terminal that the program opens."""

    def __init__(self, path, near_device):
        self.near_device = near_device
        self._near = None
        self.fd = os.open(path, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        tty.setraw(self.fd)
        termios.tcflush(self.fd, termios.TCIOFLUSH)

    def send(self, data):
        os.write(self.fd, data)

    def receive(self, count, timeout, quiet=0.3):
        """Reads until count bytes have come (or timeout), then for as long
        as the line stays quiet for `quiet` seconds, so that a byte too many
        is seen too."""
        data = b""
        deadline = time.monotonic() + timeout
        while True:
            wait = deadline - time.monotonic()
            if len(data) >= count:
                wait = quiet
            if wait <= 0 or not select.select([self.fd], [], [], wait)[0]:
                return data
            try:
                data += os.read(self.fd, 4096)
            except BlockingIOError:
                pass

    def near(self):
        """A descriptor of the program's side, to read its state (TIOCEXCL,
        termios) once the program holds it: asked for before the program
        opens the port, as TIOCEXCL then keeps an ordinary user from
        opening it again. Held until close, it is a holder of the port."""
        if self._near is None:
            self._near = os.open(self.near_device, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        return self._near

    def close(self):
        os.close(self.fd)
        if self._near is not None:
            os.close(self._near)
