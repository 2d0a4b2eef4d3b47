"""All four steps through the accessibility bus alone, as a screen reader
user runs them: no key and no click reaches the window. The port is picked
from the list by its item's own action, the settings by their buttons'
"Toggle", "OK", "EMETTEUR" and "RECEPTEUR" by "Press", the text to send set
as the bus edits a text; the bytes are checked at the far end of the cable
and the line's settings on the pseudo-terminal. A failed "OK"'s message box
is read and closed through the bus too.

What the bus cannot do in the fixed window, and why:
- "Init_faite" has no action: it is disabled for the whole run, an
  indicator that only the program sets; the bus reads its state.
- "Envoi" has no event bound in the window: pressing it does nothing, by
  the bus or by the mouse.
- An item of the port list chosen while the list is open is only
  highlighted, as the pointer and the arrow keys highlight; the list's item
  is chosen with the list closed, or the text set."""

from accessibility_bus import own_session

own_session()

import os  # noqa: E402
import termios  # noqa: E402
import unittest  # noqa: E402

from accessibility_bus import PROGRAM_ENV, Bus, act, controls, find, set_text, text, wait_text  # noqa: E402
from operator_input import wait_until  # noqa: E402
from session import Session  # noqa: E402
from testrs232_window import TITLE  # noqa: E402

CR = b"\r"


def line_settings(far):
    """The termios of the program's side of the cable."""
    return termios.tcgetattr(far.near())


class ScreenReader(Session):
    @classmethod
    def setUpClass(cls):
        # One bus for the file: the bus's client library stays with the
        # first bus it met.
        cls.bus = Bus()
        cls.addClassCleanup(cls.bus.close)

    def start_on_bus(self):
        program = self.start(**PROGRAM_ENV)
        self.app = self.bus.application(program.process.pid)
        self.frame = self.app.window("frame")
        self.assertEqual(self.frame.name, TITLE)
        return program

    def enabled(self, role, name):
        return find(self.frame, role, name).getState().contains(self.bus.pyatspi.STATE_ENABLED)

    def checked(self, role, name, inside=None):
        return find(self.frame, role, name, inside).getState().contains(self.bus.pyatspi.STATE_CHECKED)

    def pick_port(self, port):
        combo = find(self.frame, "combo box", "Choix COM")
        act(find(combo, "list item", port), "Toggle")
        wait_text(find(self.frame, "text", "Choix COM"), port)

    def press(self, name):
        wait_until(lambda: self.enabled("push button", name), 10, name + " enabled")
        act(find(self.frame, "push button", name), "Press")

    def test_four_steps_by_the_bus_alone(self):
        far = self.cable("COM1")
        far.near()
        self.start_on_bus()
        self.shot("start")
        self.assertFalse(self.enabled("push button", "OK"))

        # 1. The port, then the settings.
        self.pick_port("COM1")
        self.assertEqual([text(find(self.frame, "text", name)) for name in
                          ("Choix COM", "Vitesse", "Parite", "Nb bits", "Nb stops", "Conf_protocole")],
                         ["COM1", "9600", "N", "8", "1", "ANCUN PROTOCOLE"])
        choices = [  # group, item, the row's field, what it shows
            ("Vitesse", "2400", "2400"),
            ("Parite", "Paire", "P"),
            ("Nb bits", "7", "7"),
            ("Nb stops", "2", "2"),
            ("Conf_protocole", "XON/XOFF", "Xon / Xoff"),
        ]
        for group, item, shown in choices:
            with self.subTest(group=group, item=item):
                act(find(self.frame, "radio button", item, inside=group), "Toggle")
                wait_text(find(self.frame, "text", group), shown)
                self.assertTrue(self.checked("radio button", item, inside=group))
        self.shot("settings-chosen")

        # 2. "OK": the indicator checked, the line set as chosen (a
        # pseudo-terminal keeps speed, stop bits and XON/XOFF).
        self.press("OK")
        wait_until(lambda: self.checked("check box", "Initialisation ?"), 10, "the indicator checked")
        self.assertTrue(self.enabled("push button", "RECEPTEUR"))
        self.assertEqual(self.app.windows().count(None), 0)
        iflag, _, cflag, _, _, ospeed, _ = line_settings(far)
        self.assertEqual(ospeed, termios.B2400)
        self.assertTrue(cflag & termios.CSTOPB)
        self.assertTrue(iflag & termios.IXON and iflag & termios.IXOFF)
        self.shot("port-open")

        # 3. "EMETTEUR", then a text of the operator's set in the send box.
        self.press("EMETTEUR")
        self.assertEqual(far.receive(33, timeout=5), "Tapez ici votre chaine à émettre".encode("cp1252") + CR)
        send_box = find(self.frame, "text", "EMETTEUR")
        set_text(send_box, "Zoé à l'été")
        wait_text(send_box, "Zoé à l'été")
        self.press("EMETTEUR")
        self.assertEqual(far.receive(12, timeout=5), "Zoé à l'été".encode("cp1252") + CR)
        self.shot("sent")

        # 4. "RECEPTEUR": the frame and its count, read on the bus.
        far.send(b"Bonjour\r")
        self.press("RECEPTEUR")
        wait_text(find(self.frame, "text", "Nbre de caractères lus"), "8")
        self.assertTrue(text(find(self.frame, "text", "Trame reçue (fin par return)")).startswith("Bonjour"))
        # Its bytes as they came, CR included, in its description.
        described = [d for r, n, d in controls(self.frame) if r == "text" and n == "Trame reçue (fin par return)"]
        self.assertEqual(described, ["42 6F 6E 6A 6F 75 72 0D — 8 octets"])
        self.shot("received")

    def test_failed_ok_message_read_and_closed_on_the_bus(self):
        self.link("COM3", "/dev/ttyUSB-unplugged")
        self.start_on_bus()
        self.pick_port("COM3")
        self.press("OK")
        alert = self.app.window("alert")
        self.shot("refused", whole_screen=True)
        self.assertEqual(alert.name, TITLE)
        message = "\n".join(name for role, name, _ in controls(alert) if role == "label")
        for part in ("COM3", "/dev/ttyUSB-unplugged", "aucun périphérique"):
            self.assertIn(part, message)
        act(find(alert, "push button", "OK"), "Press")
        self.app.gone("alert")
        self.assertFalse(self.checked("check box", "Initialisation ?"))
        self.assertFalse(self.enabled("push button", "EMETTEUR"))

    def test_every_control_named(self):
        """What a screen reader says of each control (role, name,
        description), kept with the pictures for the record."""
        self.start_on_bus()
        seen = controls(self.frame)
        with open(os.path.join(self.artefacts, "controls.txt"), "w") as record:
            for role, name, description in seen:
                record.write("%s\t%s\t%s\n" % (role, name, description))
        # Unnamed: only the port box's own list, which the box's name
        # covers (its text field, where the focus goes, bears that name), and
        # what holds a group's buttons inside its named panel.
        self.assertEqual([role for role, name, _ in seen if not name and role != "filler"], ["list"])
        self.assertEqual([role for role, name, _ in seen if role == "filler"], ["filler"] * 6)
        # Each port of the list says what is behind it, as its tooltip does.
        self.assertEqual([bool(description) for role, _, description in seen if role == "list item"], [True] * 4)
        for role, name in [("combo box", "Choix COM"), ("check box", "Initialisation ?"),
                           ("text", "Trame reçue (fin par return)"), ("text", "EMETTEUR")]:
            self.assertIn(role, [r for r, n, _ in seen if n == name])
        # A button's group is named once, by its panel: the button names no
        # label of its own (a screen reader would say the group again at
        # each arrow), and what holds it has neither name nor relation.
        button = find(self.frame, "radio button", "9600", inside="Vitesse")
        self.assertEqual(list(button.getRelationSet()), [])
        self.assertEqual((button.parent.getRoleName(), button.parent.name, list(button.parent.getRelationSet())),
                         ("filler", "", []))
        self.assertEqual((button.parent.parent.getRoleName(), button.parent.parent.name), ("panel", "Vitesse"))
        # A field's text is one run of attributes, from its start to its end:
        # a screen reader that reads the runs reads the whole text.
        for field in (find(self.frame, "text", "Configuration choisie : "), find(self.frame, "text", "Choix COM")):
            value = text(field)
            self.assertEqual(field.queryText().getAttributeRun(0, False)[1:], [0, len(value)], value)


if __name__ == "__main__":
    unittest.main()
