"""What every end-to-end test starts from: a private X server, an empty
port map in a temporary configuration directory, the real testrs232, and a
picture of each step kept in the build tree."""

import os
import re
import shutil
import tempfile
import unittest

from cable import NullModem
from operator_input import wait_until
from testrs232_window import GREEN, Program
from xserver import XServer


def binary():
    path = os.environ.get("TESTRS232_BINARY")
    if not path or not os.access(path, os.X_OK):
        raise RuntimeError("TESTRS232_BINARY must name the built testrs232 (CTest sets it)")
    return path


class Session(unittest.TestCase):
    """A test case with its own display and configuration; `start` opens
    the window, `cable` joins a COM port to a far end that the test drives."""

    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="testrs232-e2e-")
        os.chmod(self.home, 0o700)  # also the runtime directory, which Qt wants private
        self.ports = os.path.join(self.home, "testrs232", "ports")
        os.makedirs(self.ports)
        self.artefacts = os.path.join(os.environ.get("E2E_ARTEFACTS", self.home),
                                      re.sub(r"^.*?\.", "", self.id()).replace(".", "-"))
        shutil.rmtree(self.artefacts, ignore_errors=True)
        os.makedirs(self.artefacts)
        self.step = 0
        self.x = XServer()
        self.addCleanup(self.x.close)
        self.addCleanup(shutil.rmtree, self.home, True)

    def start(self, **more_env):
        self.program = Program(binary(), self.x, self.home, os.path.join(self.artefacts, "testrs232.log"),
                               **more_env)
        self.addCleanup(self.program.stop)
        return self.program

    def cable(self, port):
        """A null-modem cable from `port` to a far end; gives the far end."""
        cable = NullModem(self.home, port, os.path.join(self.home, "far-end"))
        self.addCleanup(cable.close)
        far = cable.far_end()
        self.addCleanup(far.close)
        return far

    def link(self, port, target):
        os.symlink(target, os.path.join(self.ports, port))

    def shot(self, name, whole_screen=False):
        """Keeps a picture of the step; gives the screen it was taken from."""
        self.step += 1
        screen = self.x.screenshot()
        picture = screen if whole_screen else self.program.picture(screen)
        picture.save_png(os.path.join(self.artefacts, "%02d-%s.png" % (self.step, name)))
        return screen

    def open_on_cable(self, port):
        """The window with `port` chosen and opened ("OK"), on a cable whose
        far end it gives too."""
        far = self.cable(port)
        return self.open_in_new_window(port), far

    def open_in_new_window(self, port, **more_env):
        """A new window with `port` chosen and opened ("OK")."""
        window = self.start(**more_env)
        unchecked = window.picture(self.shot("start"), "Init_faite")
        window.pick_port_from_list(port)
        window.click("OK_init")

        def ready():
            screen = self.x.screenshot()
            return (window.picture(screen, "Init_faite").rgb != unchecked.rgb
                    and all(window.enabled(screen, b, GREEN) for b in ("Recepteur", "Emetteur")))

        wait_until(ready, 5, "the indicator checked and the exchange buttons enabled")
        self.assertEqual(window.message_boxes(), [])
        self.shot("port-open")
        return window
