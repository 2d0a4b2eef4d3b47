"""A session of the Orca tier: the window driven by the keyboard alone,
with Orca listening, and started only once its first focus is heard."""

import os

from accessibility_bus import PROGRAM_ENV
from screen_reader import ScreenReader
from session import Session


class HeardSession(Session):
    def setUp(self):
        super().setUp()
        self.orca = ScreenReader(self.x, self.home, os.path.join(self.artefacts, "orca.log"))
        self.addCleanup(self.orca.close)

    def key(self, *keys):
        self.program.operator.key(*keys)

    def start_heard(self):
        """The window started and its first focus heard: the port box. A
        focus that Orca missed (busy starting) is brought back by a Tab and
        a Shift+Tab, which change nothing."""
        program = self.start(**PROGRAM_ENV)
        for _ in range(6):
            try:
                self.orca.hear("Choix COM", "liste déroulante", timeout=30)
                break
            except AssertionError:
                self.key("Tab", "shift+Tab")
        else:
            self.fail("Orca never spoke the window's focus (it said %r)" % self.orca.spoken())
        self.orca.settle()
        self.orca.quiet()
        return program
