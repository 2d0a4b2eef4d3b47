"""A real screen reader, Orca, on a test's own display and accessibility
bus, speaking through speech-dispatcher to a silent audio output. What it
says is read from its debug log, live: the test runs a copy of Orca's
launcher that writes the log line by line, and that does not refuse to start
beside another user's Orca (each lives on its own bus)."""

import os
import re
import shutil
import subprocess
import sys
import time

from operator_input import wait_until
from xserver import end

LAUNCHER = "/usr/bin/orca"
# A text spoken may hold line breaks: it ends at the quote before the voice.
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*?)'\s*[\[{]", re.S)


def key_echo(line):
    """Orca names each key pressed ("tabulation ", "espace "), with a blank
    after it."""
    return line.endswith(" ")


# As the registry names them: a window activated, a control focused.
FOCUS_EVENTS = {"Window:Activate:", "Object:StateChanged:Focused"}


def registered_events():
    """The events that assistive tools listen for, as the accessibility
    registry has them (empty while the bus cannot be asked)."""
    from gi.repository import Gio
    try:
        session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None, None, 0,
                                    5000, None).unpack()[0]
        bus = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        try:
            reply = bus.call_sync("org.a11y.atspi.Registry", "/org/a11y/atspi/registry", "org.a11y.atspi.Registry",
                                  "GetRegisteredEvents", None, None, 0, 5000, None)
        finally:
            bus.close_sync(None)
        return {event for _, event in reply.unpack()[0]}
    except Exception:
        return set()


def require():
    for tool in (LAUNCHER, "/usr/bin/speech-dispatcher", "/usr/bin/openbox", "/usr/bin/localedef"):
        if not os.access(tool, os.X_OK):
            raise RuntimeError("missing %s (scripts/deps test installs orca, speech-dispatcher, openbox, locales)"
                               % tool)


def _launcher_copy(folder):
    with open(LAUNCHER) as stock:
        source = stock.read()
    for old, new in [("debug.debugFile = open(args.debug_file, 'w')",
                      "debug.debugFile = open(args.debug_file, 'w', buffering=1)"),
                     ("    if otherOrcas():\n", "    if False:\n"),
                     # Named apart, so that the user's own Orca never takes
                     # it for a second one of its own.
                     ("setProcessName('orca')", "setProcessName('orca-testrs232')")]:
        if old not in source:
            raise RuntimeError("Orca's launcher has changed: %r not found in %s" % (old, LAUNCHER))
        source = source.replace(old, new)
    path = os.path.join(folder, "orca")
    with open(path, "w") as copy:
        copy.write(source)
    return path


def french_locale(folder):
    """Environment for French: the system's fr_FR.UTF-8, else one compiled
    into a private folder (localedef needs no root there)."""
    if subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.lower().count("fr_fr.utf8"):
        return {}
    locales = os.path.join(folder, "locales")
    os.makedirs(locales)
    subprocess.run(["localedef", "-i", "fr_FR", "-f", "UTF-8", os.path.join(locales, "fr_FR.UTF-8")],
                   check=True, capture_output=True, timeout=120)
    return {"LOCPATH": locales}


class ScreenReader:
    """Orca running for one test; `spoken` is everything it has said."""

    def __init__(self, xserver, home, log_path):
        require()
        self.home = os.path.join(home, "orca-home")
        os.makedirs(self.home)
        # No sound card: ALSA plays into nothing.
        with open(os.path.join(self.home, ".asoundrc"), "w") as asoundrc:
            asoundrc.write("pcm.!default { type null }\n")
        # speech-dispatcher plays through PulseAudio unless told otherwise,
        # and with no sound server it hangs there, Orca with it.
        config = os.path.join(self.home, ".config")
        shutil.copytree("/etc/speech-dispatcher", os.path.join(config, "speech-dispatcher"))
        with open(os.path.join(config, "speech-dispatcher", "speechd.conf"), "a") as speechd:
            speechd.write('\nAudioOutputMethod "alsa"\n')
        self.runtime = os.path.join(self.home, "runtime")
        os.makedirs(self.runtime, mode=0o700)
        env = xserver.environment(HOME=self.home, XDG_RUNTIME_DIR=self.runtime,
                                  XDG_CONFIG_HOME=config,
                                  XDG_DATA_HOME=os.path.join(self.home, ".local", "share"),
                                  XDG_CACHE_HOME=os.path.join(self.home, ".cache"),
                                  LANG="fr_FR.UTF-8", LANGUAGE="fr", LC_ALL="fr_FR.UTF-8",
                                  **french_locale(self.home))
        # Whatever desktop the suite runs on, Orca sees only the test's: its
        # display, its bus and a speech server of its own (SPEECHD_ADDRESS
        # would speak aloud through the desktop's).
        for name in ("WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "AT_SPI_BUS_ADDRESS", "SPEECHD_ADDRESS",
                     "SPEECHD_CMD", "GTK_MODULES"):
            env.pop(name, None)
        env["GDK_BACKEND"] = "x11"
        self.log_path = log_path
        self.output = open(log_path + ".out", "wb")
        self.window_manager = subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL, start_new_session=True)
        self.process = subprocess.Popen(
            [sys.executable, _launcher_copy(self.home), "--debug-file=" + log_path, "--disable=braille,braille-monitor"],
            env=env, stdout=self.output, stderr=subprocess.STDOUT, start_new_session=True)
        self.heard = 0  # spoken lines already looked at
        # Ready once it listens: a window that starts before Orca has asked
        # the registry for focus changes is never heard. A loaded machine
        # makes that slow, never wrong: the bound is generous.
        wait_until(lambda: self._ready(), 180, "Orca to start and listen for focus changes")

    def _ready(self):
        if self.process.poll() is not None:
            raise AssertionError("Orca ended at start-up with code %d" % self.process.returncode)
        try:
            with open(self.log_path, encoding="utf-8", errors="replace") as log:
                started = "ORCA: Starting registry" in log.read()
        except FileNotFoundError:
            return False
        return started and FOCUS_EVENTS <= registered_events()

    def spoken(self):
        try:
            with open(self.log_path, encoding="utf-8", errors="replace") as log:
                return SPOKEN.findall(log.read())
        except FileNotFoundError:
            return []

    def hear(self, *parts, timeout=20):
        """Waits until Orca says something holding every part, after what was
        heard before; gives it, and what is said next is looked for after it."""
        def said():
            lines = self.spoken()
            for index in range(self.heard, len(lines)):
                if all(part in lines[index] for part in parts):
                    self.heard = index + 1
                    return lines[index]
            return None
        return wait_until(said, timeout, "Orca to say %r (it said %r)" % (parts, self.spoken()[self.heard:]))

    def said_after_key(self, timeout=10, pause=0.3):
        """What Orca says after a key, keys echoed aside, once it has said
        something and then nothing for `pause` seconds; [] when it stays
        silent for `timeout`."""
        def started():
            return [line for line in self.spoken()[self.heard:] if not key_echo(line)] or None
        try:
            wait_until(started, timeout, "speech")
        except AssertionError:
            return []
        self.settle(pause)
        return [line for line in self.spoken()[self.heard:] if not key_echo(line)]

    def settle(self, pause=0.5):
        """Returns once Orca has said nothing more for `pause` seconds."""
        count = len(self.spoken())
        while True:
            time.sleep(pause)
            now = len(self.spoken())
            if now == count:
                return
            count = now

    def quiet(self):
        """What is said from now on is looked for after this."""
        self.heard = len(self.spoken())

    def close(self):
        end(self.process)
        end(self.window_manager)
        self.output.close()
        # speech-dispatcher started itself for Orca, apart from us: ended by
        # the pid it wrote in Orca's runtime folder.
        pid_file = os.path.join(self.runtime, "speech-dispatcher", "pid", "speech-dispatcher.pid")
        try:
            with open(pid_file) as f:
                pid = int(f.read().strip())
            os.kill(pid, 15)
            time.sleep(0.2)
        except (OSError, ValueError):
            pass
        shutil.rmtree(self.home, ignore_errors=True)
