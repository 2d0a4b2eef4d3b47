"""The keyboard as on the original platform: Tab reaches "OK" and Enter
presses it, as Space does (keypad Enter too, on "EMETTEUR"); Enter in the
send box presses nothing, so nothing is sent."""

import unittest

from operator_input import wait_until
from session import Session
from testrs232_window import GREEN

CR = b"\r"
# From the port box, past the five groups (one stop each), Edit1 and the six
# display edits shown once a port is chosen, to "OK".
TABS_TO_OK = 5 + 1 + 6 + 1


class Keyboard(Session):
    def test_enter_presses_the_focused_button_and_nothing_in_an_edit(self):
        far = self.cable("COM1")
        window = self.start()
        operator = window.operator
        window.type_into("Conf_com", "COM1")
        self.assertEqual(window.read_edit("Choix_COM"), "COM1")

        window.click("Conf_com")
        operator.key(*["Tab"] * TABS_TO_OK)
        operator.key("Return")
        wait_until(lambda: all(window.enabled(self.x.screenshot(), b, GREEN) for b in ("Recepteur", "Emetteur")),
                   5, "the port opened by Enter on OK")
        self.shot("opened-by-enter")
        self.assertEqual(window.message_boxes(), [])

        # Two stops on: "RECEPTEUR", then "EMETTEUR"; keypad Enter presses it.
        operator.key("Tab", "Tab", "KP_Enter")
        self.assertEqual(far.receive(33, timeout=5), "Tapez ici votre chaine à émettre".encode("cp1252") + CR)

        window.type_into("Chaine_a_emettre", "AT")
        operator.key("Return")
        operator.key("KP_Enter")
        self.assertEqual(far.receive(1, timeout=1), b"")
        self.assertEqual(window.read_edit("Chaine_a_emettre"), "AT")
        self.shot("enter-in-the-send-box")


if __name__ == "__main__":
    unittest.main()
