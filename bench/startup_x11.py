"""Watching an X display for the first top-level window that a program maps,
through libX11 (ctypes): the moment the window server shows it, without
polling."""

import ctypes
import ctypes.util
import os
import select
import subprocess
import time

_x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XDefaultRootWindow.restype = ctypes.c_ulong
_x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
_x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
_x11.XPending.argtypes = [ctypes.c_void_p]
_x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
_x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
MAP_NOTIFY = 19


class _MapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("override_redirect", ctypes.c_int)]


class _Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("map", _MapEvent), ("pad", ctypes.c_long * 24)]


class MapWatcher:
    """Reports the top-level windows mapped on a display (not menus or
    tool tips, which bypass the window manager)."""

    def __init__(self, display_name):
        self.display = _x11.XOpenDisplay(display_name.encode())
        if not self.display:
            raise RuntimeError("cannot open display " + display_name)
        _x11.XSelectInput(self.display, _x11.XDefaultRootWindow(self.display), SUBSTRUCTURE_NOTIFY_MASK)
        _x11.XSync(self.display, False)
        self.fd = _x11.XConnectionNumber(self.display)

    def drain(self):
        _x11.XSync(self.display, False)
        event = _Event()
        while _x11.XPending(self.display):
            _x11.XNextEvent(self.display, ctypes.byref(event))

    def wait_for_map(self, deadline):
        """The monotonic time at which the next top-level window was mapped,
        or None at the deadline."""
        event = _Event()
        while True:
            while _x11.XPending(self.display):
                _x11.XNextEvent(self.display, ctypes.byref(event))
                if event.type == MAP_NOTIFY and not event.map.override_redirect:
                    return time.monotonic()
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            select.select([self.fd], [], [], left)

    def close(self):
        _x11.XCloseDisplay(self.display)


def peak_resident_kib(pid):
    """VmHWM: the most memory the process has held resident so far."""
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise RuntimeError("no VmHWM for pid %d" % pid)


def start_xvfb(size="1280x800x24", timeout=15):
    """Xvfb on a free display (it writes the number it picked on a pipe)."""
    read_end, write_end = os.pipe()
    process = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", size,
                                "-nolisten", "tcp", "-noreset"], pass_fds=[write_end],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    os.close(write_end)
    text = b""
    deadline = time.monotonic() + timeout
    try:
        while not text.endswith(b"\n"):
            if not select.select([read_end], [], [], max(0, deadline - time.monotonic()))[0]:
                raise RuntimeError("Xvfb did not start")
            chunk = os.read(read_end, 64)
            if not chunk:
                raise RuntimeError("Xvfb ended at start-up")
            text += chunk
    except RuntimeError:
        process.kill()
        process.wait()
        raise
    finally:
        os.close(read_end)
    return process, ":" + text.decode().strip()
