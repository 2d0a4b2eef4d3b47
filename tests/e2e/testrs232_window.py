"""The testrs232 window as the operator finds it on the screen: where each
control lies, what it shows, and the actions on it."""

import os
import signal
import subprocess

import xlib_client
from form_description import read_form
from operator_input import Operator, wait_until

FORM, FORM_CONTROLS = read_form()
TITLE = FORM["Caption"]
# The form's Width and Height count the frame, which the client area does
# not: 4 pixels on each side and the caption's 19 (platform/vcl/src/control.cpp).
CLIENT_SIZE = (FORM["Width"] - 8, FORM["Height"] - 27)

# Left, Top, Width, Height in the window's client area.
CONTROLS = {name: (c["Left"], c["Top"], c["Width"], c["Height"]) for name, c in FORM_CONTROLS.items()}
DISPLAY_EDITS = ["Choix_COM", "Vitesse_choisie", "Parite_choisie", "Nbbits_choisi",
                 "Nbstops_choisi", "Protocol_choisi"]
RADIO_ITEMS = {name: c["Items"] for name, c in FORM_CONTROLS.items()
               if c["Kind"] == "TRadioGroup" and "Items" in c}
PORTS = FORM_CONTROLS["Conf_com"]["Items"]

# The library lays a group's radio buttons out in one column spread evenly
# below the caption from x = 8 (platform/vcl/src/radio_group.cpp), by the
# height of a line of the window's font, which is the form's TextHeight on
# the suite's display; a click on the middle of a row's caption selects its
# item.
TEXT_HEIGHT = FORM["TextHeight"]
RADIO_TEXT_X = 24


def radio_item_offset(group, index):
    height = CONTROLS[group][3]
    count = len(RADIO_ITEMS[group])
    room = max(0, height - TEXT_HEIGHT - 5)
    row = room // count
    top = TEXT_HEIGHT + 1 + (room % count) // 2
    return RADIO_TEXT_X, top + row * index + row / 2


# What the operator tells apart at a glance, from the pixels of a control.
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)  # the window's captions
GREEN = (0, 128, 0)  # the exchange buttons' captions


def near(colour, reference, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, reference))


def looks_blank(picture):
    """Nothing drawn: one colour throughout (a hidden control)."""
    return len(picture.colours()) == 1


def has_white_field(picture):
    """An edit's white field fills most of it."""
    return picture.count(lambda p: p == WHITE) > picture.width * picture.height // 2


def has_text_in(picture, colour):
    """Some of the caption is drawn in this colour (an enabled caption;
    a disabled one is grey)."""
    return picture.count(lambda p: near(p, colour)) >= 10


class Window:
    """The window of one running testrs232, found on the screen."""

    def __init__(self, operator, window, pid):
        self.operator = operator
        self.window = window
        self.pid = pid
        self.origin = operator.geometry(window)[:2]

    def size(self):
        return tuple(self.operator.geometry(self.window)[2:])

    # -- where things are ------------------------------------------------
    def point(self, control, dx=None, dy=None):
        left, top, width, height = CONTROLS[control]
        return (self.origin[0] + left + (width / 2 if dx is None else dx),
                self.origin[1] + top + (height / 2 if dy is None else dy))

    def rectangle(self, control):
        left, top, width, height = CONTROLS[control]
        return (self.origin[0] + left, self.origin[1] + top, width, height)

    def picture(self, screen, control=None, inset=0):
        """The window, or one control (less `inset` pixels of its border),
        cut out of a screenshot."""
        if control is None:
            return screen.crop(*self.origin, *CLIENT_SIZE)
        left, top, width, height = self.rectangle(control)
        return screen.crop(left + inset, top + inset, width - 2 * inset, height - 2 * inset)

    def enabled(self, screen, button, colour):
        """A button's caption is drawn in its colour, not greyed out."""
        return has_text_in(self.picture(screen, button, inset=3), colour)

    # -- the operator's actions ------------------------------------------
    def focus(self):
        """Gives this window the keyboard, as a window manager would on a click."""
        self.operator.focus(self.window)

    def click(self, control, dx=None, dy=None):
        self.operator.click(*self.point(control, dx, dy))

    def pick_radio(self, group, item):
        self.click(group, *radio_item_offset(group, RADIO_ITEMS[group].index(item)))

    def _new_window(self, before, what):
        def found():
            new = [w for w in self.operator.windows_of(self.pid) if w not in before]
            return new[0] if new else None
        return wait_until(found, 5, what)

    def _gone(self, window, what):
        wait_until(lambda: window not in self.operator.windows_of(self.pid), 5, what)

    def pick_port_from_list(self, port):
        """Opens Conf_com's list with its arrow and clicks the port's row."""
        before = self.operator.windows_of(self.pid)
        self.click("Conf_com", dx=CONTROLS["Conf_com"][2] - 8)
        popup = self._new_window(before, "the port list to open")
        left, top, width, height = self.operator.geometry(popup)
        row = height / len(PORTS)
        self.operator.click(left + width / 2, top + row * (PORTS.index(port) + 0.5))
        self._gone(popup, "the port list to close")

    def read_edit(self, control, timeout=5):
        """The text of an edit as the operator gets it: click, select all,
        copy (then End, so that no selection shows in the pictures). The
        click waits behind a reception that holds the window."""
        def copy():
            self.focus()
            self.click(control)
            self.operator.key("ctrl+a", "ctrl+c", "End")
        return self.operator.copy_with(copy, timeout)

    def type_into(self, control, text):
        self.focus()
        self.click(control)
        self.operator.key("ctrl+a", "BackSpace")
        self.operator.type(text)

    def paste_into(self, control, text):
        """Replaces an edit's text by pasting, as the operator does with a
        long text."""
        self.operator.set_clipboard(text)
        self.focus()
        self.click(control)
        self.operator.key("ctrl+a", "ctrl+v")

    # -- message boxes ---------------------------------------------------
    def message_boxes(self):
        return [w for w in self.operator.windows_of(self.pid) if w != self.window]

    def wait_message(self, timeout=30):
        """The message box that the program opens over its window."""
        return wait_until(lambda: (self.message_boxes() or [None])[0], timeout, "a message box")

    def read_message(self, box):
        """The box's title and text, copied with ctrl+c as the operator can."""
        def copy():
            self.operator.focus(box)
            self.operator.key("ctrl+c")
        return self.operator.copy_with(copy)

    def dismiss_message(self, box):
        self.operator.focus(box)
        self.operator.key("Return")
        self._gone(box, "the message box to close")
        self.focus()

    def close(self):
        """Closes the window as a window manager's close button does."""
        xlib_client.request_close(self.operator.x.display, self.window)


class Program(Window):
    """One run of testrs232 under a test's X server, with its own port map."""

    def __init__(self, binary, xserver, config_home, log_path, **more_env):
        operator = Operator(xserver)
        self.log = open(log_path, "wb")
        env = xserver.environment(QT_QPA_PLATFORM="xcb", XDG_CONFIG_HOME=config_home,
                                  XDG_RUNTIME_DIR=config_home, LANG="C.UTF-8", LC_ALL="C.UTF-8", **more_env)
        self.process = subprocess.Popen([binary], env=env, stdout=self.log, stderr=subprocess.STDOUT,
                                        start_new_session=True)
        window = wait_until(lambda: self._main_window(operator), 20, "the main window")
        super().__init__(operator, window, self.process.pid)
        self.focus()

    def _main_window(self, operator):
        if self.process.poll() is not None:
            raise AssertionError("testrs232 ended at start-up with code %d" % self.process.returncode)
        for window in operator.windows_of(self.process.pid):
            if operator.title(window) == TITLE:
                return window
        return None

    def close_and_wait(self, timeout=10):
        """Closes the window; gives the exit code."""
        self.close()
        return self.process.wait(timeout)

    def stop(self):
        # Closed as the operator would, so that the program ends as it does
        # in use (its port given back at exit); killed only when it will not.
        if self.process.poll() is None:
            try:
                self.close_and_wait(timeout=5)
            except Exception:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
        self.log.close()
