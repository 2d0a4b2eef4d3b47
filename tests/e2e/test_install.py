"""`make install` into a staging directory (DESTDIR): the window and
testrs232-ports, a desktop entry that desktop-file-validate accepts, and the
icon it names."""

import configparser
import os
import shutil
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

PREFIX = "/usr/local"


class Install(unittest.TestCase):
    def test_program_desktop_entry_and_icon(self):
        build = os.environ.get("TESTRS232_BUILD_DIR")
        self.assertTrue(build, "TESTRS232_BUILD_DIR must name the build tree (CTest sets it)")
        stage = tempfile.mkdtemp(prefix="testrs232-install-")
        self.addCleanup(shutil.rmtree, stage, True)
        result = subprocess.run(["cmake", "--install", build, "--prefix", PREFIX],
                                env=dict(os.environ, DESTDIR=stage), capture_output=True, text=True,
                                timeout=60)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        root = stage + PREFIX

        for name in ("testrs232", "testrs232-ports"):
            program = os.path.join(root, "bin", name)
            self.assertTrue(os.path.isfile(program) and os.access(program, os.X_OK), program)
        listing = subprocess.run([os.path.join(root, "bin", "testrs232-ports"), "--help"], capture_output=True,
                                 text=True, timeout=30)
        self.assertEqual(listing.returncode, 0, listing.stderr)
        self.assertIn("testrs232-ports COMn", listing.stdout)

        entry = os.path.join(root, "share", "applications", "testrs232.desktop")
        check = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True, timeout=30)
        self.assertEqual((check.returncode, check.stdout + check.stderr), (0, ""))
        fields = configparser.ConfigParser(interpolation=None)
        fields.optionxform = str
        fields.read(entry, encoding="utf-8")
        desktop = fields["Desktop Entry"]
        self.assertEqual((desktop["Name"], desktop["Exec"], desktop["Icon"]),
                         ("TestRS232", "testrs232", "testrs232"))
        self.assertIn("Comment[fr]", desktop)

        icon = os.path.join(root, "share", "icons", "hicolor", "scalable", "apps", "testrs232.svg")
        self.assertEqual(ElementTree.parse(icon).getroot().tag, "{http://www.w3.org/2000/svg}svg")

        # Nothing lands outside the prefix, whatever DESTDIR the packager picks.
        self.assertEqual(os.listdir(stage), [PREFIX.strip("/").split("/")[0]])


if __name__ == "__main__":
    unittest.main()
