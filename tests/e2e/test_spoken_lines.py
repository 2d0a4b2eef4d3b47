"""The modem lines as a blind technician hears them, through a real screen
reader, Orca, the window driven by the keyboard alone: "OK" ends its spoken
result with the lines, here a port that does not give them (the ports of
this tier are pseudo-terminals, which have none), and a reception that
hears nothing on such a port guesses nothing from them.

What this tier cannot show, and where it is shown instead: a port whose
lines are there ("Lignes : DSR présent, …") and a change of DSR heard.
Pseudo-terminals have no modem lines, and the kernel's drivers that have
them run in the QEMU guest (tests/vm), where no desktop, accessibility bus
or Orca runs. The line session following a change is shown in the guest
(tests/vm/usb_serial_test.cpp); the window's half of it, the notification
shown once and then at most once a second with its count, as the bus gets
it, in tests/system/modem_lines_test.cpp. Nothing here stands in for
either."""

from accessibility_bus import own_session

own_session()

import unittest  # noqa: E402

from heard_session import HeardSession  # noqa: E402


class SpokenLines(HeardSession):
    def tab_to(self, button, limit=40):
        """Tabs on until Orca names the button that takes the focus, each Tab
        once Orca has spoken the last."""
        for _ in range(limit):
            self.orca.quiet()
            self.key("Tab")
            if button + " bouton." in self.orca.said_after_key():
                return
        self.fail("Tab never reached %r" % button)

    def press(self, *expected, timeout=20):
        self.orca.quiet()
        self.key("space")
        return self.orca.hear(*expected, timeout=timeout)

    def test_ok_says_the_port_gives_no_lines_and_a_silence_guesses_nothing(self):
        self.cable("COM1")
        self.start_heard()
        self.key("Down")
        self.orca.hear("COM1")

        self.tab_to("OK")
        self.press("COM1 ouvert : 9600 bauds, sans parité, 8 bits de données, 1 bit de stop, "
                   "sans contrôle de flux. Ce port ne donne pas l'état de ses lignes.")

        self.tab_to("RECEPTEUR")
        said = self.press("Pas de donnée reçue avant fin time out!! 0 caractère lu.", timeout=20)
        self.assertNotIn("branché", said)


if __name__ == "__main__":
    unittest.main()
