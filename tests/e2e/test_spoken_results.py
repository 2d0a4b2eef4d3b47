"""What a blind technician hears: a real screen reader, Orca, speaks the
window while the test drives it by the keyboard alone, and each result is
checked in what Orca says (its debug log), without the operator moving to
it: the port open and its settings, the frame sent, the frame received and
its count, the time-out, and a failed "OK". Each control is heard once and
whole (a field of the settings row, a group's name, a frame of 100 bytes);
what the window shows away from the focus is said (the waiting text, a frame
that begins with a zero byte, an initialisation withdrawn); Orca's own keys
work during the read, and what it took never reaches the window.

Orca runs are slow: the cases share two sessions. A loaded machine makes
Orca slow to start and to speak: the tier waits until Orca listens before
the window starts, and brings the focus back when its first move was missed.

What the headless set-up cannot show: the sound itself (speech-dispatcher
plays into a silent ALSA output), nor braille; Orca's words are checked as
it hands them to the speech synthesiser."""

from accessibility_bus import own_session

own_session()

import time  # noqa: E402
import unittest  # noqa: E402

from accessibility_bus import Bus, find, wait_text  # noqa: E402
from heard_session import HeardSession  # noqa: E402


class SpokenResults(HeardSession):
    @classmethod
    def setUpClass(cls):
        cls.bus = Bus()
        cls.addClassCleanup(cls.bus.close)

    def tab(self, back=False):
        """One Tab (or Shift+Tab); what Orca said of the focus it brought."""
        self.orca.quiet()
        self.key("shift+Tab" if back else "Tab")
        return self.orca.said_after_key()

    def tab_to(self, button, limit=40, back=False):
        """Tabs on until Orca names the button that takes the focus; gives
        what was said at each Tab. Each Tab waits for Orca to have spoken: a
        focus that moves on before Orca speaks it is never spoken."""
        heard = []
        for _ in range(limit):
            heard.append(self.tab(back))
            if button + " bouton." in heard[-1]:
                return heard
        self.fail("Tab never reached %r (heard %r)" % (button, heard))

    def press(self, *expected, timeout=20):
        """Space on the focused button; gives what Orca said holding every
        part of expected."""
        self.orca.quiet()
        self.key("space")
        return self.orca.hear(*expected, timeout=timeout)

    def said_since(self, mark):
        return self.orca.spoken()[mark:]

    def test_each_result_spoken(self):
        far = self.cable("COM1")
        program = self.start_heard()
        self.key("KP_Enter")  # where am I: the list's name, where the focus is
        self.orca.hear("Choix COM liste déroulante")

        # The port, by the arrows of the closed list: its text, then what it
        # leads to.
        self.key("Down")
        self.orca.hear("COM1")
        self.orca.hear("Mène à", far.near_device)

        # Down the settings: each group's name once, under the arrows too;
        # each field's value whole, with its selection, once.
        self.assertEqual(self.tab(), ["Vitesse tableau de bord.", "9600.", "sélectionné bouton radio"])
        self.orca.quiet()
        self.key("Down")
        self.assertEqual(self.orca.said_after_key(), ["4800.", "sélectionné bouton radio"])
        self.orca.quiet()
        self.key("Up")
        self.orca.hear("9600.")
        heard = self.tab_to("OK")
        fields = {said[0]: said for said in heard if said and said[0].endswith(" texte.")}
        for name, value in [("Choix COM", "COM1"), ("Vitesse", "9600"), ("Nb bits", "8"), ("Nb stops", "1"),
                            ("Conf_protocole", "ANCUN PROTOCOLE")]:
            self.assertEqual(" ".join(fields.get(name + " texte.", [])).split(),
                             (name + " texte. " + value + " sélectionné.").split(), heard)
        self.assertFalse([line for said in heard for line in said if "désélectionné" in line])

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
        far.send(b"\x00abcd\r")
        self.press("Trame reçue : le champ n'affiche rien, la trame commence par un octet nul, 6 caractères lus.")

        # The read waits: its text is said as it shows, and Orca's
        # where-am-I is answered during it; what Orca took never reaches the
        # window (no second read, no second time-out).
        received = find(self.bus.application(program.process.pid).window("frame"), "text",
                        "Trame reçue (fin par return)")
        mark = len(self.orca.spoken())
        self.press("attente trame terminée par return (5 sec maxi!!)", timeout=4)
        wait_text(received, "attente trame terminée par return (5 sec maxi!!) ", timeout=4)
        self.key("KP_Enter")
        self.orca.hear("RECEPTEUR bouton", timeout=4)
        self.assertFalse([line for line in self.said_since(mark) if "time out" in line])
        self.orca.hear("Pas de donnée reçue avant fin time out!! 0 caractère lu.", timeout=20)
        time.sleep(7)  # a second read would have ended by now
        self.assertEqual([line for line in self.said_since(mark) if "time out" in line or "attente" in line],
                         ["notification attente trame terminée par return (5 sec maxi!!) ",
                          "notification Pas de donnée reçue avant fin time out!! 0 caractère lu."])

        # A frame of 100 bytes: a Tab onto it hears its name, its text whole
        # and its selection, once; its bytes come with where-am-I.
        frame = b"0123456789" * 9 + b"ABCDEFGHI\r"
        far.send(frame)
        self.press("100 caractères lus.")
        self.tab(back=True)
        said = self.tab(back=True)
        shown = frame[:-1].decode()
        # (Orca cuts its words into utterances as it likes.)
        self.assertEqual(" ".join(said).split(), "Trame reçue (fin par return) texte.".split() + [shown, "sélectionné."])
        time.sleep(2)  # the operator listens, then asks
        self.orca.quiet()
        self.key("KP_Enter")
        self.orca.hear("30 31 32 33", "0D — 100 octets.", timeout=10)

        # Back to the port box: a stray space there clears the choice and
        # withdraws the initialisation, which is said.
        self.tab_to("RECEPTEUR")
        for _ in range(40):
            if any(line.startswith("Choix COM") for line in self.tab()):
                break
        self.orca.quiet()
        self.key("End", "space")
        self.orca.hear("Initialisation annulée : RECEPTEUR et EMETTEUR grisés jusqu'au prochain OK.")

    def test_failed_ok_spoken_as_an_alert(self):
        self.link("COM3", "/dev/ttyUSB-unplugged")
        self.start_heard()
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
