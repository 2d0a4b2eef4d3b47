"""`make install` into a staging directory (DESTDIR): the window,
testrs232-ports and testrs232-loop, a desktop entry that desktop-file-validate accepts, the icon
it names, the AppStream metainfo of the same id, and the man pages in English
and French."""

import configparser
import os
import shutil
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

PREFIX = "/usr/local"
APP_ID = "io.github.testrs232.testrs232"


class Install(unittest.TestCase):
    def test_program_desktop_entry_icon_metainfo_and_man_pages(self):
        build = os.environ.get("TESTRS232_BUILD_DIR")
        self.assertTrue(build, "TESTRS232_BUILD_DIR must name the build tree (CTest sets it)")
        stage = tempfile.mkdtemp(prefix="testrs232-install-")
        self.addCleanup(shutil.rmtree, stage, True)
        result = subprocess.run(["cmake", "--install", build, "--prefix", PREFIX],
                                env=dict(os.environ, DESTDIR=stage), capture_output=True, text=True,
                                timeout=60)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        root = stage + PREFIX

        for name in ("testrs232", "testrs232-ports", "testrs232-loop"):
            program = os.path.join(root, "bin", name)
            self.assertTrue(os.path.isfile(program) and os.access(program, os.X_OK), program)
        listing = subprocess.run([os.path.join(root, "bin", "testrs232-ports"), "--help"], capture_output=True,
                                 text=True, timeout=30)
        self.assertEqual(listing.returncode, 0, listing.stderr)
        self.assertIn("testrs232-ports COMn", listing.stdout)
        loop = subprocess.run([os.path.join(root, "bin", "testrs232-loop"), "--help"], capture_output=True,
                              text=True, timeout=30)
        self.assertEqual(loop.returncode, 0, loop.stderr)
        self.assertIn("testrs232-loop [--internal]", loop.stdout)

        entry = os.path.join(root, "share", "applications", APP_ID + ".desktop")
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

        metainfo = ElementTree.parse(os.path.join(root, "share", "metainfo", APP_ID + ".metainfo.xml")).getroot()
        self.assertEqual(metainfo.findtext("id"), APP_ID)
        self.assertEqual(metainfo.findtext("launchable"), APP_ID + ".desktop")
        self.assertEqual(metainfo.findtext("icon"), desktop["Icon"])
        self.assertEqual(sorted(c.text for c in metainfo.iter("category")),
                         sorted(c for c in desktop["Categories"].split(";") if c))
        programs = sorted(os.listdir(os.path.join(root, "bin")))
        self.assertEqual(sorted(b.text for b in metainfo.iter("binary")), programs)

        for program in programs:
            for pages in ("man1", os.path.join("fr", "man1")):
                page = os.path.join(root, "share", "man", pages, program + ".1")
                self.assertTrue(os.path.isfile(page), page)

        # Nothing lands outside the prefix, whatever DESTDIR the packager picks.
        self.assertEqual(os.listdir(stage), [PREFIX.strip("/").split("/")[0]])


if __name__ == "__main__":
    unittest.main()
