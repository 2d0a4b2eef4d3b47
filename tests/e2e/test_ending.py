"""The program ends with a port held: the operator closes the window, or the
system asks it to end (SIGTERM, as at a shutdown or a kill). Either way the
port is given back whole while the cable keeps the terminal open: no flock,
no TIOCEXCL, no lock file, and a second window opens the same port."""

import fcntl
import os
import signal
import struct
import unittest

from port_holders import is_locked
from session import Session

TIOCGEXCL = 0x80045440


def exclusive(device):
    fd = os.open(device, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
    try:
        return struct.unpack("i", fcntl.ioctl(fd, TIOCGEXCL, b"\0" * 4))[0] != 0
    finally:
        os.close(fd)


def lock_file(device):
    return "/run/lock/LCK.." + device[len("/dev/"):].replace("/", "_")


class Ending(Session):
    def assert_given_back(self, device):
        self.assertFalse(is_locked(device), "flock still held")
        self.assertFalse(exclusive(device), "TIOCEXCL still set")
        self.assertFalse(os.path.lexists(lock_file(device)), "lock file left behind")

    def test_closed_window_then_a_second_window_opens_the_same_port(self):
        window, far = self.open_on_cable("COM1")
        self.assertTrue(exclusive(far.near_device))
        self.assertEqual(window.close_and_wait(), 0)
        self.assert_given_back(far.near_device)

        second = self.open_in_new_window("COM1")
        self.assertTrue(exclusive(far.near_device))
        second.click("Emetteur")
        self.assertTrue(far.receive(33, timeout=5).endswith(b"\r"))

    def test_sigterm_closes_the_window_and_gives_the_port_back(self):
        window, far = self.open_on_cable("COM1")
        os.kill(window.process.pid, signal.SIGTERM)
        self.assertEqual(window.process.wait(10), 0)
        self.assert_given_back(far.near_device)
        self.open_in_new_window("COM1")


if __name__ == "__main__":
    unittest.main()
