"""Frames on a null-modem cable: what the window shows after "RECEPTEUR"."""

import time
import unittest

from session import Session
from testrs232_window import has_text_in, has_white_field, looks_blank

RECEPTION_TIMEOUT = 5  # seconds the window waits for a frame


class Receiving(Session):
    def test_frame_received_is_shown_with_its_count(self):
        window, far = self.open_on_cable("COM1")
        frame = "Bien reçu : ça marche à 9600 bauds\r"
        far.send(frame.encode("cp1252"))
        window.click("Recepteur")
        # The window holds for the whole reception; the copy waits behind it.
        self.assertEqual(window.read_edit("Chaine_recue", timeout=RECEPTION_TIMEOUT + 10), frame)
        self.assertEqual(window.read_edit("Nbre_car_lus"), str(len(frame)))
        screen = self.shot("after-receive")
        self.assertTrue(looks_blank(window.picture(screen, "Chaine_a_emettre")))

    def test_nothing_received_before_the_time_out(self):
        window, _ = self.open_on_cable("COM1")
        started = time.monotonic()
        window.click("Recepteur")
        # While the window waits, the operator already sees the receive view
        # with its waiting text: it is painted before the read begins.
        time.sleep(1.5)
        during = self.shot("waiting")
        self.assertTrue(has_white_field(window.picture(during, "Chaine_recue")))
        self.assertTrue(has_text_in(window.picture(during, "Chaine_recue"), (0, 0, 0)))
        self.assertFalse(looks_blank(window.picture(during, "Trame_affichee")))
        self.assertEqual(window.read_edit("Nbre_car_lus", timeout=RECEPTION_TIMEOUT + 10), "0")
        self.assertGreaterEqual(time.monotonic() - started, RECEPTION_TIMEOUT - 0.5)
        self.assertEqual(window.read_edit("Chaine_recue"), "Pas de donnée reçue avant fin time out!!")
        self.shot("time-out")


if __name__ == "__main__":
    unittest.main()
