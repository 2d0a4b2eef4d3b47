"""The accessibility bus (AT-SPI), as a screen reader such as Orca uses it:
the program's tree of controls with their roles, names and states, their
actions ("Press", "Toggle") and their texts. No key and no click: whatever
a test does here, an operator who does not see the screen can do.

The bus lives in a D-Bus session of the test's own (`own_session`), so
that tests running side by side never see each other's windows."""

import os
import shutil
import subprocess
import sys
import tempfile
import warnings

from operator_input import wait_until
from xserver import end

# pyatspi's own calls into the bus's client library, which it has yet to
# follow, not ours.
warnings.filterwarnings("ignore", category=DeprecationWarning, module="pyatspi")

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
REGISTRY = "/usr/libexec/at-spi2-registryd"
_MARK = "E2E_OWN_DBUS_SESSION"


def own_session():
    """Runs the test file again inside a D-Bus session of its own, unless it
    is already in one; call before anything of pyatspi is imported."""
    if os.environ.get(_MARK) == "1":
        return
    if shutil.which("dbus-run-session") is None:
        raise RuntimeError("missing tools: dbus-run-session (scripts/deps test installs dbus)")
    os.environ[_MARK] = "1"
    os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable, *sys.argv])


# What the program needs to join the bus: Qt serves it only when asked.
PROGRAM_ENV = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}


class Bus:
    """The accessibility bus and its registry, for one test."""

    def __init__(self):
        for tool in (LAUNCHER, REGISTRY):
            if not os.access(tool, os.X_OK):
                raise RuntimeError("missing %s (scripts/deps test installs at-spi2-core)" % tool)
        from gi.repository import Gio
        self.session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        self.processes = []
        # The bus's socket goes into the runtime folder, by a name that is
        # the same for every bus without a display: each test's its own.
        self.runtime = tempfile.mkdtemp(prefix="testrs232-a11y-")
        os.chmod(self.runtime, 0o700)
        # In this order, each on the bus before the next: a registry that
        # comes first has D-Bus start a second bus of its own.
        self._start([LAUNCHER, "--launch-immediately"])
        wait_until(lambda: self._owned("org.a11y.Bus"), 30, "the accessibility bus")
        self._start([REGISTRY])
        import pyatspi  # noqa: E402 (needs the session's bus address)
        from gi.repository import Atspi
        self.pyatspi = pyatspi
        self.Atspi = Atspi
        wait_until(self._registry_answers, 30, "the accessibility registry")

    def _owned(self, name):
        from gi.repository import GLib
        reply = self.session.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                       "NameHasOwner", GLib.Variant("(s)", (name,)), None, 0, 5000, None)
        return reply.unpack()[0]

    def _start(self, argv):
        self.processes.append(subprocess.Popen(argv, env=dict(os.environ, XDG_RUNTIME_DIR=self.runtime),
                                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                               start_new_session=True))

    def _registry_answers(self):
        try:
            return self.pyatspi.Registry.getDesktop(0) is not None
        except Exception:
            return False

    def application(self, pid, timeout=20):
        """The program of this pid as the bus shows it."""
        from gi.repository import GLib
        context = GLib.MainContext.default()

        def found():
            # The client library learns of programs joining the registry by
            # signals, which only its main loop takes in: nothing else here
            # runs that loop.
            while context.pending():
                context.iteration(False)
            desktop = self.pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                try:
                    if app is not None and app.get_process_id() == pid:
                        # Every question goes to the program: what it showed
                        # a moment ago may have changed.
                        app.set_cache_mask(self.Atspi.Cache.NONE)
                        return Application(app, self.pyatspi)
                except Exception:
                    continue
            return None
        return wait_until(found, timeout, "testrs232 on the accessibility bus")

    def close(self):
        for process in reversed(self.processes):
            end(process)
        shutil.rmtree(self.runtime, ignore_errors=True)


class Application:
    """One program's tree on the bus."""

    def __init__(self, root, pyatspi):
        self.root = root
        self.pyatspi = pyatspi

    def windows(self):
        return [self.root.getChildAtIndex(i) for i in range(self.root.childCount)]

    def roles(self):
        """(window, role) of each top-level window that is still there: one
        that closes while it is asked is gone from the bus by the answer."""
        found = []
        for window in self.windows():
            try:
                if window is not None:
                    found.append((window, window.getRoleName()))
            except Exception:
                continue
        return found

    def window(self, role, timeout=30):
        """A top-level window of this role ("frame", "alert")."""
        def found():
            for window, its_role in self.roles():
                if its_role == role:
                    return window
            return None
        return wait_until(found, timeout, "a window of role " + role)

    def gone(self, role, timeout=10):
        wait_until(lambda: all(its_role != role for _, its_role in self.roles()), timeout,
                   "the %s to close" % role)


def descendants(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield child
            yield from descendants(child)


def controls_of(node):
    """The controls under `node`; a combo box's own list and field (which
    bear its name) only when `node` is the box."""
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield child
            if child.getRoleName() != "combo box":
                yield from controls_of(child)


def find(node, role, name=None, inside=None):
    """The first control of this role (and name), under `node` or under its
    control of role "panel" named `inside`."""
    if inside is not None:
        node = find(node, "panel", inside)
    for child in controls_of(node):
        if child.getRoleName() == role and (name is None or child.name == name):
            return child
    raise AssertionError("no %s named %r%s" % (role, name, "" if inside is None else " in " + inside))


def controls(node):
    """(role, name, description) of every control under `node`, in order."""
    return [(c.getRoleName(), c.name, c.description) for c in descendants(node)]


def act(node, action):
    """Runs the control's action by its name ("Press", "Toggle")."""
    actions = node.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    if action not in names:
        raise AssertionError("%s %r has no action %s (only %s)" % (node.getRoleName(), node.name, action, names))
    actions.doAction(names.index(action))


def text(node):
    return node.queryText().getText(0, -1)


def set_text(node, value):
    """Replaces the whole text of an edit, as a screen reader's editing does."""
    node.queryEditableText().setTextContents(value)


def wait_text(node, expected, timeout=10):
    wait_until(lambda: text(node) == expected, timeout, "%r in %s %r (it shows %r)" % (expected, node.getRoleName(),
                                                                                       node.name, text(node)))
    return expected
