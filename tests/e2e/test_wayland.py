"""The window started natively on Wayland, under a headless compositor with
no X server to fall back on: it is drawn pixel for pixel as under X11, a
failed "OK" shows its message box, and SIGTERM ends it cleanly. The
compositor has no input seat, so the window is driven through the
accessibility bus."""

from accessibility_bus import own_session

own_session()

import os  # noqa: E402
import re  # noqa: E402
import signal  # noqa: E402
import subprocess  # noqa: E402
import unittest  # noqa: E402

from accessibility_bus import PROGRAM_ENV, Bus, act, controls, find, wait_text  # noqa: E402
from compositor import Weston  # noqa: E402
from operator_input import wait_until  # noqa: E402
from session import Session, binary  # noqa: E402
from testrs232_window import TITLE  # noqa: E402


class Wayland(Session):
    def setUp(self):
        super().setUp()
        self.weston = Weston(os.path.join(self.artefacts, "weston.log"))
        self.addCleanup(self.weston.close)
        self.bus = Bus()
        self.addCleanup(self.bus.close)

    def start_on_wayland(self):
        self.log = open(os.path.join(self.artefacts, "testrs232-wayland.log"), "wb")
        self.addCleanup(self.log.close)
        env = self.weston.environment(QT_QPA_PLATFORM="wayland", XDG_CONFIG_HOME=self.home,
                                      LANG="C.UTF-8", LC_ALL="C.UTF-8", **PROGRAM_ENV)
        if os.environ.get("TESTRS232_SANITIZED") == "1":
            # Qt's Wayland plugin brings up Mesa's EGL for a window it then
            # draws in shared memory; Mesa's code keeps no frame pointers,
            # so LeakSanitizer cannot tell its allocations from ours. The
            # window is drawn the same without it.
            env["QT_WAYLAND_CLIENT_BUFFER_INTEGRATION"] = "none"
        process = subprocess.Popen([binary()], env=env, stdout=self.log, stderr=subprocess.STDOUT,
                                   start_new_session=True)
        self.addCleanup(self._end, process)
        return process

    @staticmethod
    def _end(process):
        if process.poll() is None:
            process.kill()
            process.wait()

    def test_native_start_message_box_and_sigterm(self):
        self.link("COM3", "/dev/ttyUSB-unplugged")
        process = self.start_on_wayland()
        app = self.bus.application(process.pid)
        frame = app.window("frame")
        self.assertEqual(frame.name, TITLE)
        wayland = self.weston.steady_screenshot(os.path.join(self.artefacts, "wayland-start.png"))

        # The same window under X11, whose client area must be found whole
        # in the compositor's picture.
        x11_window = self.start()
        x11_window.operator.move_away()
        # Unfocused, as nothing has the focus under a compositor without a
        # seat: no text cursor in the port box.
        root = re.search(r"Window id: (0x[0-9a-f]+)", self.x.run(["xwininfo", "-root"]).decode()).group(1)
        self.x.run(["xdotool", "windowfocus", "--sync", root])
        wait_until(lambda: wayland.find(x11_window.picture(self.x.screenshot())), 10,
                   "the X11 client area drawn the same under Wayland (see the pictures in %s)" % self.artefacts)
        x11 = x11_window.picture(self.shot("x11-start"))
        self.program.stop()
        self.assertIsNotNone(wayland.find(x11))

        # A failed "OK": the message box comes and is read and closed.
        act(find(find(frame, "combo box", "Choix COM"), "list item", "COM3"), "Toggle")
        wait_text(find(frame, "text", "Choix COM"), "COM3")
        act(find(frame, "push button", "OK"), "Press")
        alert = app.window("alert")
        with_box = self.weston.steady_screenshot(os.path.join(self.artefacts, "wayland-message-box.png"))
        self.assertNotEqual(with_box.rgb, wayland.rgb, "the message box is not drawn")
        message = "\n".join(name for role, name, _ in controls(alert) if role == "label")
        self.assertIn("/dev/ttyUSB-unplugged", message)
        act(find(alert, "push button", "OK"), "Press")
        app.gone("alert")

        os.kill(process.pid, signal.SIGTERM)
        self.assertEqual(process.wait(10), 0)


if __name__ == "__main__":
    unittest.main()
