"""Frames on a null-modem cable: what the far end gets from "EMETTEUR" and
what the window shows after "RECEPTEUR"."""

import time
import unittest

from operator_input import wait_until
from session import Session
from testrs232_window import has_white_field, looks_blank

GREEN = (0, 128, 0)
CR = b"\r"
RECEPTION_TIMEOUT = 5  # seconds the window waits for a frame
INITIAL_TEXT = "Tapez ici votre chaine à émettre"


class Exchange(Session):
    def open_com1(self):
        far = self.cable("COM1")
        window = self.start()
        unchecked = window.picture(self.shot("start"), "Init_faite")
        window.pick_port_from_list("COM1")
        window.click("OK_init")

        def ready():
            screen = self.x.screenshot()
            return (window.picture(screen, "Init_faite").rgb != unchecked.rgb
                    and all(window.enabled(screen, b, GREEN) for b in ("Recepteur", "Emetteur")))

        wait_until(ready, 5, "the indicator checked and the exchange buttons enabled")
        self.assertEqual(window.message_boxes(), [])
        self.shot("port-open")
        return window, far

    def test_frames_sent_arrive_byte_for_byte(self):
        window, far = self.open_com1()
        window.click("Emetteur")
        self.assertEqual(far.receive(33, timeout=5), INITIAL_TEXT.encode("cp1252") + CR)
        screen = self.shot("first-send")
        self.assertTrue(has_white_field(window.picture(screen, "Chaine_a_emettre")))
        self.assertEqual(window.read_edit("Chaine_a_emettre"), INITIAL_TEXT)

        for text in ("AT", "", "Zoé à l'été"):
            with self.subTest(text=text):
                window.type_into("Chaine_a_emettre", text)
                window.click("Emetteur")
                expected = text.encode("cp1252") + CR
                self.assertEqual(far.receive(len(expected), timeout=5), expected)
        self.shot("after-send")

    def test_frame_received_is_shown_with_its_count(self):
        window, far = self.open_com1()
        frame = "Bien reçu : ça marche à 9600 bauds\r"
        far.send(frame.encode("cp1252"))
        window.click("Recepteur")
        # The window holds for the whole reception; the copy waits behind it.
        self.assertEqual(window.read_edit("Chaine_recue", timeout=RECEPTION_TIMEOUT + 10), frame)
        self.assertEqual(window.read_edit("Nbre_car_lus"), str(len(frame)))
        screen = self.shot("after-receive")
        self.assertTrue(looks_blank(window.picture(screen, "Chaine_a_emettre")))

    def test_nothing_received_before_the_time_out(self):
        window, far = self.open_com1()
        started = time.monotonic()
        window.click("Recepteur")
        self.assertEqual(window.read_edit("Nbre_car_lus", timeout=RECEPTION_TIMEOUT + 10), "0")
        self.assertGreaterEqual(time.monotonic() - started, RECEPTION_TIMEOUT - 0.5)
        self.assertEqual(window.read_edit("Chaine_recue"), "Pas de donnée reçue avant fin time out!!")
        self.shot("time-out")


if __name__ == "__main__":
    unittest.main()
