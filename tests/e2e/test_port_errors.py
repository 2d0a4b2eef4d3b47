"""A port that cannot be opened: the message box names the port, the device
and the reason, and the window does not claim that the port is ready."""

import unittest

from operator_input import wait_until
from port_holders import HOLDERS, Holder, is_locked
from session import Session
from testrs232_window import GREEN


class PortErrors(Session):
    def assert_refused(self, window, unchecked, step, port, device, *reasons):
        box = window.wait_message()
        self.shot(step, whole_screen=True)
        text = window.read_message(box)
        for part in (port, device) + reasons:
            self.assertIn(part, text)
        window.dismiss_message(box)
        screen = self.x.screenshot()
        self.assertEqual(window.picture(screen, "Init_faite").rgb, unchecked.rgb, "indicator checked")
        for button in ("Recepteur", "Emetteur"):
            self.assertFalse(window.enabled(screen, button, GREEN), button + " enabled")

    def test_busy_port_then_free_then_closed(self):
        far = self.cable("COM1")
        window = self.start()
        unchecked = window.picture(self.shot("start"), "Init_faite")
        window.pick_port_from_list("COM1")
        for name, argv in HOLDERS.items():
            with self.subTest(holder=name):
                holder = Holder(argv, far.near_device)
                try:
                    window.click("OK_init")
                    # The holder is named: the program that took the lock, and its pid.
                    self.assert_refused(window, unchecked, "held-by-" + name, "COM1", far.near_device,
                                        "déjà utilisé par un autre programme",
                                        "%s (pid %d)" % (argv[0], holder.process.pid))
                finally:
                    holder.release()

        window.click("OK_init")
        wait_until(lambda: window.enabled(self.x.screenshot(), "Recepteur", GREEN), 5,
                   "the port to open once free")
        self.shot("free-again")
        self.assertEqual(window.message_boxes(), [])
        self.assertNotEqual(window.picture(self.x.screenshot(), "Init_faite").rgb, unchecked.rgb)
        self.assertTrue(is_locked(far.near_device))

        # Closing the window while the port is held ends the program at once,
        # and the port is free for the next program.
        self.assertEqual(window.close_and_wait(), 0)
        self.assertFalse(is_locked(far.near_device))

    def test_missing_device(self):
        self.link("COM3", "/dev/ttyUSB-unplugged")
        window = self.start()
        unchecked = window.picture(self.shot("start"), "Init_faite")
        window.pick_port_from_list("COM3")
        window.click("OK_init")
        self.assert_refused(window, unchecked, "unplugged", "COM3", "/dev/ttyUSB-unplugged",
                            "aucun périphérique")


if __name__ == "__main__":
    unittest.main()
