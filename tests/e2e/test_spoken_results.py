"""What a blind technician hears: a real screen reader, Orca, speaks the
window while the test drives it by the keyboard alone, and each result is
checked in what Orca says (its debug log), without the operator moving to
it: the port open and its settings, the frame sent, the frame received and
its count, the time-out, and a failed "OK".

What the headless set-up cannot show: the sound itself (speech-dispatcher
plays into a silent ALSA output), nor braille; Orca's words are checked as
it hands them to the speech synthesiser."""

from accessibility_bus import own_session

own_session()

import os  # noqa: E402
import unittest  # noqa: E402

from accessibility_bus import PROGRAM_ENV, Bus, find, wait_text  # noqa: E402
from screen_reader import ScreenReader  # noqa: E402
from session import Session  # noqa: E402

class SpokenResults(Session):
    @classmethod
    def setUpClass(cls):
        cls.bus = Bus()
        cls.addClassCleanup(cls.bus.close)

    def setUp(self):
        super().setUp()
        self.orca = ScreenReader(self.x, self.home, os.path.join(self.artefacts, "orca.log"))
        self.addCleanup(self.orca.close)

    def key(self, *keys):
        self.program.operator.key(*keys)

    def tab_to(self, button, limit=40):
        """Tabs on until Orca names the button that takes the focus. Each Tab
        waits for Orca to have spoken: a focus that moves on before Orca
        speaks it is never spoken."""
        for _ in range(limit):
            self.orca.quiet()
            self.key("Tab")
            if button + " bouton." in self.orca.said_after_key():
                return
        self.fail("Tab never reached %r" % button)

    def press(self, *expected, timeout=20):
        """Space on the focused button; gives what Orca said holding every
        part of expected."""
        self.orca.quiet()
        self.key("space")
        return self.orca.hear(*expected, timeout=timeout)

    def test_each_result_spoken(self):
        far = self.cable("COM1")
        program = self.start(**PROGRAM_ENV)
        self.orca.hear("Choix COM", "liste déroulante", timeout=30)
        self.orca.settle()
        self.orca.quiet()
        self.key("KP_Enter")  # where am I: the list's name, where the focus is
        self.orca.hear("Choix COM liste déroulante")

        # The port, by the arrows of the closed list: its text, then what it
        # leads to.
        self.key("Down")
        self.orca.hear("COM1")
        self.orca.hear("Mène à", far.near_device)

        self.tab_to("OK")
        self.press("COM1 ouvert : 9600 bauds, sans parité, 8 bits de données, 1 bit de stop, "
                   "sans contrôle de flux.")

        self.tab_to("EMETTEUR")
        sent = self.press("Trame émise : Tapez ici votre chaine à émettre, 32 caractères et le retour chariot.")
        self.assertEqual(far.receive(33, timeout=5), "Tapez ici votre chaine à émettre".encode("cp1252") + b"\r")
        # The same result again is said again.
        self.tab_to("Envoi")
        self.press(sent)
        self.assertEqual(far.receive(33, timeout=5), "Tapez ici votre chaine à émettre".encode("cp1252") + b"\r")

        self.tab_to("RECEPTEUR")
        far.send(b"Bonjour\r")
        self.press("Trame reçue : Bonjour, 8 caractères lus.", timeout=20)

        # During the 5 s read the window answers the bus: the waiting text is
        # read there before the read ends.
        received = find(self.bus.application(program.process.pid).window("frame"), "text",
                        "Trame reçue (fin par return)")
        self.orca.quiet()
        self.key("space")
        wait_text(received, "attente trame terminée par return (5 sec maxi!!) ", timeout=4)
        self.assertFalse([line for line in self.orca.spoken()[self.orca.heard:] if "time out" in line])
        self.orca.hear("Pas de donnée reçue avant fin time out!! 0 caractère lu.", timeout=20)

    def test_failed_ok_spoken_as_an_alert(self):
        self.link("COM3", "/dev/ttyUSB-unplugged")
        self.start(**PROGRAM_ENV)
        self.orca.hear("Choix COM", timeout=30)
        self.key("Down", "Down", "Down")
        self.orca.hear("COM3")
        self.tab_to("OK")
        alert = self.press("COM3", "/dev/ttyUSB-unplugged")
        self.assertIn("aucun périphérique", alert)
        # Closed, the focus is back where it was: no result is spoken for it.
        self.orca.quiet()
        self.key("Return")
        self.orca.hear("OK")
        self.assertFalse([line for line in self.orca.spoken()[self.orca.heard:] if "ouvert" in line])


if __name__ == "__main__":
    unittest.main()
