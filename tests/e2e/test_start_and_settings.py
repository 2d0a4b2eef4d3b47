"""The window at start, and the line settings chosen with the mouse and with
the keyboard, as the chosen-configuration row shows them."""

import unittest

from session import Session
from testrs232_window import BLACK, CLIENT_SIZE, DISPLAY_EDITS, GREEN, TITLE, looks_blank

EXCHANGE_VIEWS = ["Trame_affichee", "Chaine_recue", "NBcarlus", "Nbre_car_lus",
                  "Chaine_a_emettre", "OK_emet_trame"]


class StartAndSettings(Session):
    def test_start_window_and_buttons_that_do_nothing_yet(self):
        window = self.start()
        self.assertEqual(self.program.operator.title(window.window), TITLE)
        self.assertEqual(window.size(), CLIENT_SIZE)
        screen = self.shot("start")
        for control in DISPLAY_EDITS + EXCHANGE_VIEWS:
            self.assertTrue(looks_blank(window.picture(screen, control)), control + " is shown at start")
        for button, colour in (("OK_init", BLACK), ("Recepteur", GREEN), ("Emetteur", GREEN)):
            self.assertFalse(window.enabled(screen, button, colour), button + " is enabled at start")
        self.assertEqual(window.read_edit("Conf_com"), "Choix COM")
        self.assertEqual(window.read_edit("Edit1"), "Configuration choisie : ")
        unchecked = window.picture(screen, "Init_faite")

        for button in ("OK_init", "Recepteur", "Emetteur", "Init_faite"):
            window.click(button)
        window.read_edit("Edit1")  # every click above has been handled by now
        screen = self.shot("after-clicks-on-disabled-controls")
        self.assertEqual(window.message_boxes(), [])
        self.assertEqual(window.picture(screen, "Init_faite").rgb, unchecked.rgb)
        for control in DISPLAY_EDITS + EXCHANGE_VIEWS:
            self.assertTrue(looks_blank(window.picture(screen, control)), control + " appeared")

    def test_settings_by_mouse(self):
        window = self.start()
        window.pick_port_from_list("COM2")
        screen = self.shot("port-picked")
        self.assertEqual([window.read_edit(edit) for edit in DISPLAY_EDITS],
                         ["COM2", "9600", "N", "8", "1", "ANCUN PROTOCOLE"])
        self.assertTrue(window.enabled(screen, "OK_init", BLACK), "OK stays disabled")

        choices = [  # group, item, display edit, what it shows
            ("Conf_vitesse", "2400", "Vitesse_choisie", "2400"),
            ("Conf_vitesse", "1200", "Vitesse_choisie", "1200"),
            ("Conf_parite", "Paire", "Parite_choisie", "P"),
            ("Conf_parite", "Impaire", "Parite_choisie", "I"),
            ("Conf_nbbits", "7", "Nbbits_choisi", "7"),
            ("Conf_nbstops", "2", "Nbstops_choisi", "2"),
            ("Conf_protocole", "XON/XOFF", "Protocol_choisi", "Xon / Xoff"),
            ("Conf_protocole", "RTS/CTS et DTR/DSR", "Protocol_choisi", "RTS/CTS et DTR/DSR"),
            ("Conf_protocole", "AUCUN", "Protocol_choisi", "AUCUN PROTOCOLE"),
        ]
        for group, item, display, shown in choices:
            with self.subTest(group=group, item=item):
                window.pick_radio(group, item)
                self.assertEqual(window.read_edit(display), shown)
        self.shot("settings-chosen")
        self.assertEqual(window.read_edit("Choix_COM"), "COM2")

    def test_settings_by_keyboard(self):
        window = self.start()
        operator = window.operator
        # Typing into the port box: only a name of the list changes the port.
        window.type_into("Conf_com", "com3")
        self.assertEqual(window.read_edit("Choix_COM"), "COM3")
        window.type_into("Conf_com", "COM9")
        self.assertEqual(window.read_edit("Choix_COM"), "COM3")

        # From the port box, Tab reaches the speed group, whose arrows choose.
        window.click("Conf_com")
        operator.key("Tab", "Down")
        operator.key("Tab", "Down", "Down")
        # Tab lands on a group's selected item ("8" here), so Up chooses "7".
        operator.key("Tab", "Up")
        operator.key("Tab", "Down")
        self.shot("settings-by-keyboard")
        self.assertEqual([window.read_edit(edit) for edit in DISPLAY_EDITS[1:5]], ["4800", "I", "7", "2"])


if __name__ == "__main__":
    unittest.main()
