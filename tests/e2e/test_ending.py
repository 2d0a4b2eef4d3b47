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


def exclusive(far):
    return struct.unpack("i", fcntl.ioctl(far.near(), TIOCGEXCL, b"\0" * 4))[0] != 0


def lock_file(device):
    return "/run/lock/LCK.." + device[len("/dev/"):].replace("/", "_")


class Ending(Session):
    def assert_given_back(self, far):
        self.assertFalse(is_locked(far.near_device), "flock still held")
        self.assertFalse(exclusive(far), "TIOCEXCL still set")
        self.assertFalse(os.path.lexists(lock_file(far.near_device)), "lock file left behind")

    def test_closed_window_then_a_second_window_opens_the_same_port(self):
        far = self.cable("COM1")
        far.near()
        window = self.open_in_new_window("COM1")
        self.assertTrue(exclusive(far))
        self.assertEqual(window.close_and_wait(), 0)
        self.assert_given_back(far)

        second = self.open_in_new_window("COM1")
        self.assertTrue(exclusive(far))
        second.click("Emetteur")
        self.assertTrue(far.receive(33, timeout=5).endswith(b"\r"))

    def test_sigterm_closes_the_window_and_gives_the_port_back(self):
        far = self.cable("COM1")
        far.near()
        window = self.open_in_new_window("COM1")
        os.kill(window.process.pid, signal.SIGTERM)
        self.assertEqual(window.process.wait(10), 0)
        self.assert_given_back(far)
        self.open_in_new_window("COM1")


if __name__ == "__main__":
    unittest.main()
