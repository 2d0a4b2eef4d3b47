"""Started where no display can be reached (over SSH, on a console): one
French sentence on standard error, exit status 1, no core, nothing of Qt's
own abort."""

import os
import subprocess
import tempfile
import unittest

from session import binary

SENTENCE = ("testrs232 : c'est un programme à fenêtre, il lui faut une session de bureau ou un affichage "
            "(DISPLAY, WAYLAND_DISPLAY), et aucun n'a pu être joint.\n")
NO_DISPLAY_STATUS = 1

# What the environment says of the display; None removes the variable.
CASES = {
    "nothing set": {},
    "an X display that nobody serves": {"DISPLAY": ":97"},
    "a Wayland socket that is not there": {"WAYLAND_DISPLAY": "wayland-none", "QT_QPA_PLATFORM": "wayland"},
    "a Wayland session with no compositor": {"XDG_SESSION_TYPE": "wayland"},
}


class NoDisplay(unittest.TestCase):
    def test_one_sentence_and_its_status(self):
        for name, settings in CASES.items():
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                os.chmod(folder, 0o700)
                env = {k: v for k, v in os.environ.items()
                       if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE")}
                env.update(settings, XDG_RUNTIME_DIR=folder, LANG="C.UTF-8", LC_ALL="C.UTF-8")
                # Where a core would be written, were the program to abort.
                run = subprocess.run([binary()], env=env, cwd=folder, capture_output=True, timeout=30)
                self.assertEqual(run.returncode, NO_DISPLAY_STATUS, run.stderr.decode(errors="replace"))
                self.assertEqual(run.stderr.decode(), SENTENCE)
                self.assertEqual(run.stdout, b"")
                self.assertEqual([f for f in os.listdir(folder) if f.startswith("core")], [])


if __name__ == "__main__":
    unittest.main()
