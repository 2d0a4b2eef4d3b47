"""Frames on a null-modem cable: what the far end gets from "EMETTEUR"."""

import unittest

from session import Session
from testrs232_window import has_white_field

CR = b"\r"
INITIAL_TEXT = "Tapez ici votre chaine à émettre"


class Sending(Session):
    def test_frames_sent_arrive_byte_for_byte(self):
        window, far = self.open_on_cable("COM1")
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

    def test_text_longer_than_a_frame_is_refused_whole(self):
        window, far = self.open_on_cable("COM1")
        window.click("Emetteur")
        far.receive(33, timeout=5)
        longest = "0123456789" * 9 + "abcdefgh"
        window.paste_into("Chaine_a_emettre", longest)
        window.click("Emetteur")
        self.assertEqual(far.receive(99, timeout=5), longest.encode() + CR)

        window.paste_into("Chaine_a_emettre", longest + "i")
        window.click("Emetteur")
        box = window.wait_message()
        self.shot("too-long", whole_screen=True)
        self.assertIn("Rien n'a été envoyé", window.read_message(box))
        window.dismiss_message(box)
        self.assertEqual(far.receive(1, timeout=0.5), b"")


if __name__ == "__main__":
    unittest.main()
