"""A headless Wayland compositor (weston's headless back end) for one
test: its own runtime directory and socket, pictures of its screen. It has
no input seat: nothing can be typed or clicked there, and a test drives the
window through the accessibility bus. Positions are weston's: a window is
placed by the compositor, not at the form's Left and Top."""

import os
import shutil
import subprocess
import tempfile

import image
from operator_input import wait_until
from xserver import end, require

SCREEN = (1024, 768)


class Weston:
    def __init__(self, log_path):
        require("weston", "weston-screenshooter")
        self.runtime = tempfile.mkdtemp(prefix="testrs232-weston-")
        os.chmod(self.runtime, 0o700)
        self.socket = "testrs232-e2e"
        self.log = open(log_path, "wb")
        # --use-pixman: the headless back end draws nothing without it;
        # --debug: the screenshooter is refused without it.
        self.process = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--use-pixman", "--width=%d" % SCREEN[0],
             "--height=%d" % SCREEN[1], "--socket=" + self.socket, "--no-config", "--idle-time=0", "--debug"],
            env=dict(os.environ, XDG_RUNTIME_DIR=self.runtime), stdout=self.log, stderr=subprocess.STDOUT,
            start_new_session=True)
        wait_until(lambda: os.path.exists(os.path.join(self.runtime, self.socket)) or self.process.poll() is not None,
                   15, "weston's socket")
        if self.process.poll() is not None:
            raise RuntimeError("weston ended at start-up (see %s)" % log_path)

    def environment(self, **more):
        """For a client of this compositor alone: no X display to fall back on."""
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "XAUTHORITY")}
        env.update(WAYLAND_DISPLAY=self.socket, XDG_RUNTIME_DIR=self.runtime)
        env.update(more)
        return env

    def steady_screenshot(self, save_as=None, timeout=15):
        """The screen once it has stopped changing (weston fades the
        desktop in, and a window is drawn a moment after it is mapped)."""
        pictures = [self.screenshot()]

        def steady():
            pictures.append(self.screenshot())
            return pictures[-1].rgb == pictures[-2].rgb

        wait_until(steady, timeout, "the compositor's screen to settle")
        if save_as:
            pictures[-1].save_png(save_as)
        return pictures[-1]

    def screenshot(self, save_as=None):
        """The screen as the compositor shows it; kept as `save_as` too."""
        folder = tempfile.mkdtemp(dir=self.runtime)
        try:
            # It writes its PNG into the current folder.
            subprocess.run(["weston-screenshooter"], cwd=folder, env=self.environment(), check=True,
                           capture_output=True, timeout=20)
            name = [f for f in os.listdir(folder) if f.endswith(".png")][0]
            path = os.path.join(folder, name)
            if save_as:
                shutil.copyfile(path, save_as)
            with open(path, "rb") as f:
                return image.from_png(f.read())
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def close(self):
        end(self.process, 10)
        self.log.close()
        shutil.rmtree(self.runtime, ignore_errors=True)
