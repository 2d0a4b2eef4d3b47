"""The program ends with a port held: the operator closes the window, or the
system asks it to end (SIGTERM, as at a shutdown or a kill). Either way the
port is given back whole while the cable keeps the terminal open: no flock,
no TIOCEXCL, no lock file, and a second window opens the same port."""

import fcntl
import os
import pty
import signal
import struct
import time
import unittest

from operator_input import wait_until
from port_holders import Holder, is_locked
from session import Session

TIOCGEXCL = 0x80045440


def exclusive(far):
    return struct.unpack("i", fcntl.ioctl(far.near(), TIOCGEXCL, b"\0" * 4))[0] != 0


def lock_file(device):
    return "/run/lock/LCK.." + device[len("/dev/"):].replace("/", "_")


# The system's ModemManager as the window sees it: a process of root's of
# that name, holding the port (here by a flock).
MODEM_MANAGER = ["python3", "-c", (
    "import ctypes, fcntl, os, sys, time\n"
    "ctypes.CDLL(None).prctl(15, b'ModemManager', 0, 0, 0)\n"
    "fd = os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)\n"
    "fcntl.flock(fd, fcntl.LOCK_EX)\n"
    "time.sleep(600)\n"), "DEVICE"]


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

    def test_a_close_during_the_wait_for_modem_manager_ends_at_once(self):
        if os.geteuid() != 0:
            self.skipTest("the service's stand-in is root's: needs root")
        # A terminal that the stand-in alone holds: the cable's socat would
        # hold its end too, and a port held by another program is not waited for.
        master, slave = pty.openpty()
        self.addCleanup(os.close, master)
        device = os.ttyname(slave)
        os.close(slave)
        self.link("COM1", device)
        holder = Holder(MODEM_MANAGER, device)
        self.addCleanup(holder.release)
        window = self.start()
        window.pick_port_from_list("COM1")
        window.click("OK_init")
        time.sleep(1)  # well inside the wait of 20 s
        self.shot("waiting")
        closed = time.monotonic()
        self.assertEqual(window.close_and_wait(timeout=10), 0)
        self.assertLess(time.monotonic() - closed, 3, "the window waited on")
        self.assertEqual(window.message_boxes(), [], "a message after the window closed")

    def test_a_close_during_a_reception_closes_the_window_at_once(self):
        far = self.cable("COM1")
        far.near()
        window = self.open_in_new_window("COM1")
        window.click("Recepteur")
        time.sleep(1)  # well inside the read's 5 s
        closed = time.monotonic()
        window.close()
        wait_until(lambda: window.window not in window.operator.windows_of(window.pid), 3,
                   "the window to go at once")
        self.assertLess(time.monotonic() - closed, 3, "the window stayed for the read")
        # The read itself ends within its time-out; nothing is shown after.
        self.assertEqual(window.process.wait(10), 0)
        self.assertEqual(window.message_boxes(), [], "a message after the window closed")
        self.assert_given_back(far)


if __name__ == "__main__":
    unittest.main()
