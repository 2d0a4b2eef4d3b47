"""What an operator does and sees at an X display, from outside the program:
real pointer and key events (XTEST, through xdotool), the windows on the
screen and the clipboard (xclip)."""

import itertools
import re
import subprocess
import time

from xserver import require

POLL = 0.02


def wait_until(condition, timeout, what):
    """Polls condition until it gives something true; fails naming what."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise AssertionError("timed out after %.1f s waiting for %s" % (timeout, what))
        time.sleep(POLL)


class Operator:
    _sentinels = itertools.count()

    def __init__(self, xserver):
        require("xdotool", "xclip", "xwininfo")
        self.x = xserver

    def _xdotool(self, *args, check=True):
        result = subprocess.run(["xdotool", *map(str, args)], env=self.x.environment(),
                                capture_output=True, text=True, timeout=20)
        if check and result.returncode != 0:
            raise RuntimeError("xdotool %s: %s" % (" ".join(map(str, args)), result.stderr.strip()))
        return result.stdout

    # -- windows --------------------------------------------------------
    def windows_of(self, pid):
        """The visible windows of a process, as X ids (the program names
        its pid on each of its windows)."""
        out = self._xdotool("search", "--onlyvisible", "--pid", pid, check=False)
        return [int(w) for w in out.split()]

    def windows_named(self, title):
        out = self._xdotool("search", "--onlyvisible", "--name", "^%s$" % re.escape(title), check=False)
        return [int(w) for w in out.split()]

    def pid_of(self, window):
        return int(self._xdotool("getwindowpid", window))

    def geometry(self, window):
        """(left, top, width, height) of a window on the screen."""
        out = subprocess.run(["xwininfo", "-id", str(window)], env=self.x.environment(),
                             capture_output=True, text=True, timeout=10).stdout

        def field(name):
            return int(re.search(name + r":\s+(-?\d+)", out).group(1))

        return (field("Absolute upper-left X"), field("Absolute upper-left Y"),
                field("Width"), field("Height"))

    def title(self, window):
        return self._xdotool("getwindowname", window, check=False).strip()

    def focus(self, window):
        # No window manager under Xvfb: the test hands the focus over itself,
        # as a manager would on a click.
        self._xdotool("windowfocus", "--sync", window)

    # -- pointer and keys -----------------------------------------------
    def click(self, x, y, button=1):
        self._xdotool("mousemove", int(x), int(y), "click", button)

    def move_away(self):
        self._xdotool("mousemove", 1, 1)

    def key(self, *keys):
        self._xdotool("key", "--delay", 30, *keys)

    def type(self, text):
        self._xdotool("type", "--delay", 30, "--", text)

    # -- clipboard ------------------------------------------------------
    def set_clipboard(self, text):
        subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=text.encode(),
                       env=self.x.environment(), check=True, timeout=10)

    def clipboard(self):
        result = subprocess.run(["xclip", "-selection", "clipboard", "-o", "-t", "UTF8_STRING"],
                                env=self.x.environment(), capture_output=True, timeout=10)
        return result.stdout.decode("utf-8", "replace") if result.returncode == 0 else None

    def copy_with(self, action, timeout=5):
        """Runs action (keys that copy something) and returns the text that
        it put on the clipboard."""
        sentinel = "\x01e2e-sentinel-%d\x01" % next(self._sentinels)
        self.set_clipboard(sentinel)
        wait_until(lambda: self.clipboard() == sentinel, timeout, "the clipboard to take a marker")
        action()

        def fresh():
            text = self.clipboard()
            return [text] if text not in (None, sentinel) else None

        return wait_until(fresh, timeout, "a copy to reach the clipboard")[0]
