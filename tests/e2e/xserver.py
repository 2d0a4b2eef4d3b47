"""A private X server (Xvfb) for one test: its own display number, its own
keyboard layout, pictures of its screen."""

import os
import select
import shutil
import subprocess
import time

import image

SCREEN = (1280, 800)  # room for the demo's two windows side by side


def require(*tools):
    missing = [t for t in tools if shutil.which(t) is None]
    if missing:
        raise RuntimeError("missing tools: " + ", ".join(missing) + " (scripts/deps test installs them)")


def end(process, timeout=5):
    """Asks a helper process to end (SIGTERM), kills it when it will not
    within timeout seconds, and reaps it."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class XServer:
    """Xvfb on a free display; Xvfb picks the number and writes it on a pipe
    (-displayfd), so parallel tests never race for one."""

    def __init__(self, layout="fr"):
        require("Xvfb", "import", "setxkbmap")
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % SCREEN,
             "-nolisten", "tcp", "-noreset"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        os.close(write_end)
        try:
            number = self._read_display(read_end, timeout=15)
        finally:
            os.close(read_end)
        self.display = ":" + number
        self.env = {"DISPLAY": self.display}
        # A layout that carries the accented letters on keys of their own:
        # xdotool then types them with plain key presses instead of
        # remapping a spare key for each one, which races with the client
        # re-reading the keymap and can deliver the wrong character.
        if layout:
            self.run(["setxkbmap", layout])

    def _read_display(self, fd, timeout):
        text = b""
        deadline = time.monotonic() + timeout
        while not text.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                self.close()
                raise RuntimeError("Xvfb did not start within %d s" % timeout)
            chunk = os.read(fd, 64)
            if not chunk:
                self.close()
                raise RuntimeError("Xvfb ended at start-up")
            text += chunk
        return text.decode().strip()

    def environment(self, **more):
        env = dict(os.environ)
        env.update(self.env)
        env.update(more)
        return env

    def run(self, argv, input=None, timeout=10):
        return subprocess.run(argv, env=self.environment(), input=input, capture_output=True,
                              timeout=timeout, check=True).stdout

    def screenshot(self):
        # ImageMagick's import, not xwd: xwd -root leaves every window but
        # the first of a Qt program black here (menus, message boxes).
        return image.from_ppm(self.run(["import", "-silent", "-window", "root", "-depth", "8", "ppm:-"]))

    def close(self):
        end(self.process)
