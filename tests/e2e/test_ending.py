"""The program ends with a port held: the operator closes the window, or the
system asks it to end (SIGTERM, as at a shutdown or a kill), or the display
goes. Either way the port is given back whole while the cable keeps the
terminal open: no flock, no TIOCEXCL, no lock file, and a second window opens
the same port. A close during a wait ends it at once, and nothing is opened
or configured after it."""

import fcntl
import os
import pty
import signal
import struct
import termios
import threading
import time
import unittest

from operator_input import wait_until
from port_holders import Holder, is_locked
from session import Session

TIOCGEXCL = 0x80045440


def exclusive(far):
    return struct.unpack("i", fcntl.ioctl(far.near(), TIOCGEXCL, b"\0" * 4))[0] != 0


def speed(fd):
    return termios.tcgetattr(fd)[5]


def mark_speed(fd):
    """Sets an odd speed on the terminal, which an "OK" would change: a pseudo-terminal keeps its
    settings while its other side is open."""
    attributes = termios.tcgetattr(fd)
    attributes[4] = attributes[5] = termios.B1200
    termios.tcsetattr(fd, termios.TCSANOW, attributes)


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

    def test_a_close_during_the_wait_for_modem_manager_ends_at_once_and_opens_nothing(self):
        if os.geteuid() != 0:
            self.skipTest("the service's stand-in is root's: needs root")
        # Well inside the wait, and early: perhaps before it begins, while
        # the program still looks at who holds the port (slow on a loaded
        # machine: it goes through every process's descriptors), so that
        # bound is wider; neither is near the wait's 20 s. The stand-in lets
        # go once the window has gone (the close was taken), which an open
        # that went on would take.
        for after, bound in ((1.0, 3), (0.3, 10)):
            with self.subTest(after=after):
                # A terminal that the stand-in alone holds: the cable's socat
                # would hold its end too, and a port held by another program
                # is not waited for.
                master, slave = pty.openpty()
                self.addCleanup(os.close, master)
                device = os.ttyname(slave)
                mark_speed(slave)
                os.close(slave)
                if os.path.lexists(os.path.join(self.ports, "COM1")):
                    os.unlink(os.path.join(self.ports, "COM1"))
                self.link("COM1", device)
                holder = Holder(MODEM_MANAGER, device)
                try:
                    window = self.start()
                    window.pick_port_from_list("COM1")
                    window.click("OK_init")
                    time.sleep(after)
                    self.shot("waiting")
                    closed = time.monotonic()
                    window.close()
                    wait_until(lambda: window.window not in window.operator.windows_of(window.pid), bound,
                               "the window to go at once")
                finally:
                    holder.release()
                self.assertEqual(window.process.wait(10), 0)
                self.assertLess(time.monotonic() - closed, bound, "the window waited on")
                self.assertEqual(window.message_boxes(), [], "a message after the window closed")
                near = os.open(device, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
                self.addCleanup(os.close, near)
                self.assertEqual(speed(near), termios.B1200, "the port was configured after the close")

    def test_a_close_during_the_wait_for_the_maps_turn_ends_at_once_and_opens_nothing(self):
        far = self.cable("COM1")
        near = far.near()
        mark_speed(near)
        window = self.start()
        window.pick_port_from_list("COM1")
        # Another run of ours resolving: its turn on the map, held as it does.
        turn = open(os.path.join(self.home, "testrs232", "ports.lock"), "a")
        self.addCleanup(turn.close)
        fcntl.flock(turn, fcntl.LOCK_EX)
        window.click("OK_init")
        time.sleep(1)  # well inside the turn's 5 s
        closed = time.monotonic()
        window.close()
        self.assertEqual(window.process.wait(10), 0)
        self.assertLess(time.monotonic() - closed, 3, "the program waited on for its turn")
        self.assertEqual(speed(near), termios.B1200, "the port was configured after the close")
        self.assert_given_back(far)

    def test_an_exit_during_a_reception_frees_nothing_that_the_read_uses(self):
        # The display goes 1 s into the read (Qt then ends the program with
        # exit(1)) while the far end sends a byte every 20 ms; the exit is
        # held 300 ms after the program's own exit handlers, as a loaded
        # machine may. The read's thread goes on meanwhile: under the
        # sanitizers, a port freed under it is reported.
        far = self.cable("COM1")
        far.near()
        window = self.open_in_new_window("COM1", LD_PRELOAD=os.environ["E2E_EXIT_HELD_PRELOAD"])
        window.click("Recepteur")
        sending = threading.Event()
        sending.set()

        def send():
            while sending.is_set():
                far.send(b"x")
                time.sleep(0.02)

        sender = threading.Thread(target=send)
        sender.start()
        try:
            time.sleep(1)
            self.x.close()
            code = window.process.wait(10)
        finally:
            sending.clear()
            sender.join()
        window.log.flush()
        with open(window.log.name, "rb") as log:
            said = log.read().decode(errors="replace")
        self.assertNotIn("AddressSanitizer", said)
        self.assertNotIn("runtime error", said)
        self.assertEqual(code, 1, said)
        self.assert_given_back(far)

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
