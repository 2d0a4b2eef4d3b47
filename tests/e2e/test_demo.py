"""`make demo` as a newcomer follows its instructions: a frame travels from
window 1 (COM1) to window 2 (COM2); closing both windows, or Ctrl-C, ends
the demo and leaves nothing behind."""

import os
import signal
import subprocess
import tempfile
import unittest

from cable import SCRIPTS
from operator_input import Operator, wait_until
from session import Session, binary
from testrs232_window import CLIENT_SIZE, GREEN, TITLE, Window

INITIAL_FRAME = "Tapez ici votre chaine à émettre\r"


class Demo(Session):
    def start_demo(self):
        self.tmp = tempfile.mkdtemp(prefix="demo-tmp-", dir=self.home)
        env = self.x.environment(TMPDIR=self.tmp, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=self.home)
        # As from a login with no session bus (over ssh, in a container),
        # where a window would start one for the display that outlives it.
        del env["DBUS_SESSION_BUS_ADDRESS"]
        self.demo = subprocess.Popen([os.path.join(SCRIPTS, "demo"), os.path.dirname(binary())], env=env,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True)
        self.addCleanup(self.end_demo)
        self.operator = operator = Operator(self.x)

        def side_by_side():
            found = operator.windows_named(TITLE)
            if len(found) != 2:
                return None
            windows = sorted((Window(operator, w, operator.pid_of(w)) for w in found),
                             key=lambda window: window.origin[0])
            apart = windows[1].origin[0] - windows[0].origin[0] >= CLIENT_SIZE[0]
            return windows if apart else None

        return wait_until(side_by_side, 20, "the two demo windows side by side")

    def end_demo(self):
        try:
            os.killpg(self.demo.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.demo.wait()
        self.demo.stdout.close()

    def open_port(self, window, port):
        window.pick_port_from_list(port)
        window.click("OK_init")
        wait_until(lambda: window.enabled(self.x.screenshot(), "Emetteur", GREEN), 5, port + " to open")

    def test_frame_travels_between_the_windows_then_all_is_cleaned_up(self):
        first, second = self.start_demo()
        self.open_port(first, "COM1")
        self.open_port(second, "COM2")
        second.click("Recepteur")
        first.click("Emetteur")
        self.assertEqual(second.read_edit("Chaine_recue", timeout=15), INITIAL_FRAME)
        self.assertEqual(second.read_edit("Nbre_car_lus"), "33")
        self.shot("frame-arrived", whole_screen=True)

        first.close()
        second.close()
        self.assertEqual(self.demo.wait(15), 0)
        instructions = self.demo.stdout.read().decode()
        for words in ("COM1", "COM2", "RECEPTEUR", "EMETTEUR", "Ctrl-C"):
            self.assertIn(words, instructions)
        self.assertEqual(os.listdir(self.tmp), [], "the demo left files behind")
        with self.assertRaises(ProcessLookupError, msg="the cable outlived the demo"):
            os.killpg(self.demo.pid, 0)

    def test_ctrl_c_ends_the_windows_and_the_cable(self):
        self.start_demo()
        os.killpg(self.demo.pid, signal.SIGINT)  # what the terminal sends on Ctrl-C
        self.assertEqual(self.demo.wait(15), 130)
        wait_until(lambda: not self.operator.windows_named(TITLE), 5, "the demo windows to go")
        self.assertEqual(os.listdir(self.tmp), [], "the demo left files behind")
        with self.assertRaises(ProcessLookupError, msg="a demo process outlived Ctrl-C"):
            os.killpg(self.demo.pid, 0)


if __name__ == "__main__":
    unittest.main()
