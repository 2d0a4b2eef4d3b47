"""The host side of a guest test: a QEMU machine booting the cached Debian
kernel with an initramfs whose PID 1 is one of our test programs, and the
answers to what that program asks of the host.

The guest asks over its console (ttyS0): a line "\\x02<request>" gets the
reply "\\x02ok <text>" or "\\x02err <text>" on the console's input. Every
other line is the guest's output and is passed on. Requests:

  hmp <command>             a human monitor command; reply: its output, hex
  unplug <id>               device_del, replying once QEMU has let the device go
  far-send <name> <hex>     bytes to send from the far end of chardev <name>
  far-take <name>           what reached that far end since the last take, hex
  far-wait <name> <n> <ms>  the same, once n bytes are there or ms have passed
  far-break <name>          a break on the line of chardev <name>, as the device
                            in QEMU sees it
  ready                     PID 1 is up (for the boot time)
  exit <status>             the tests' status, just before power-off
"""

import os
import resource
import socket
import subprocess
import sys
import tempfile
import threading
import time
import json

import newc

MARK = b"\x02"


def kernel_cache():
    cache = os.environ.get("TESTRS232_VM_CACHE")
    if not cache:
        base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
        cache = os.path.join(base, "testrs232", "vm")
    return cache


class FarEnd:
    """The host end of a guest's serial line: a socket chardev."""

    def __init__(self, name, connection):
        self.name = name
        self._connection = connection
        self._received = bytearray()
        self._changed = threading.Condition()
        threading.Thread(target=self._receive, daemon=True).start()

    def _receive(self):
        while True:
            try:
                data = self._connection.recv(65536)
            except OSError:
                data = b""
            with self._changed:
                if not data:
                    return
                self._received += data
                self._changed.notify_all()

    def send(self, data):
        self._connection.sendall(data)

    def take(self, count=0, timeout=0.0):
        end = time.monotonic() + timeout
        with self._changed:
            while len(self._received) < count and time.monotonic() < end:
                self._changed.wait(end - time.monotonic())
            data = bytes(self._received)
            self._received.clear()
            return data


class Monitor:
    """QMP, with the human monitor reached through it."""

    def __init__(self, connection):
        self._connection = connection
        self._pending = b""
        self._events = []
        self._read()  # greeting
        self._execute("qmp_capabilities")

    def _next(self):
        while b"\n" not in self._pending:
            data = self._connection.recv(65536)
            if not data:
                raise RuntimeError("the QEMU monitor closed")
            self._pending += data
        line, self._pending = self._pending.split(b"\n", 1)
        return json.loads(line)

    def _read(self):
        """The next answer; events meanwhile are kept."""
        while True:
            message = self._next()
            if "event" not in message:
                return message
            self._events.append(message)

    def unplug(self, device, timeout=20.0):
        """device_del, waiting for QEMU to say the device is gone (the guest
        must let it go first, under ACPI hot-plug)."""
        self._events.clear()
        self._execute("device_del", id=device)
        end = time.monotonic() + timeout
        while not any(e["event"] == "DEVICE_DELETED" and e.get("data", {}).get("device") == device
                      for e in self._events):
            if time.monotonic() > end:
                raise RuntimeError("%s was not released within %.0f s" % (device, timeout))
            self._connection.settimeout(max(0.1, end - time.monotonic()))
            try:
                self._events.append(self._next())
            except socket.timeout:
                pass
            finally:
                self._connection.settimeout(None)

    def _execute(self, command, **arguments):
        self._connection.sendall(json.dumps({"execute": command, "arguments": arguments}).encode() + b"\n")
        answer = self._read()
        if "error" in answer:
            raise RuntimeError("%s: %s" % (command, answer["error"].get("desc", answer["error"])))
        return answer["return"]

    def send_break(self, chardev):
        """The event a telnet BREAK raises on a listening chardev; ours
        connect to the host, where QEMU speaks no telnet."""
        self._execute("chardev-send-break", id=chardev)

    def human(self, command_line):
        return self._execute("human-monitor-command", **{"command-line": command_line})


def module_tree(cache):
    release = open(os.path.join(cache, "release")).read().strip()
    return os.path.join(cache, "modules", release)


def modules_in_order(cache, names):
    """The .ko files for names, each after the modules it depends on
    (its .modinfo "depends="); built-in ones need no loading."""
    tree = module_tree(cache)
    files = {}
    for root, _, entries in os.walk(os.path.join(tree, "kernel")):
        for entry in entries:
            if entry.endswith(".ko"):
                files[entry[:-3].replace("-", "_")] = os.path.join(root, entry)
    builtin = set()
    with open(os.path.join(tree, "modules.builtin")) as listing:
        for line in listing:
            builtin.add(os.path.basename(line.strip())[:-3].replace("-", "_"))

    ordered, seen = [], set()

    def visit(name, wanted_by):
        name = name.replace("-", "_")
        if name in seen or name in builtin:
            return
        if name not in files:
            raise SystemExit("vm: no module %s in %s%s" % (name, tree, wanted_by))
        seen.add(name)
        data = open(files[name], "rb").read()
        start = data.find(b"\0depends=")
        if start >= 0:
            value = data[start + 9:data.index(b"\0", start + 1)].decode()
            for dependency in filter(None, value.split(",")):
                visit(dependency, " (for %s)" % name)
        ordered.append((name, files[name]))

    for entry in names:
        visit(entry.split()[0], "")
    parameters = {e.split()[0].replace("-", "_"): " ".join(e.split()[1:]) for e in names}
    return [(name, path, parameters.get(name, "")) for name, path in ordered]


def build_initramfs(program, modules, files=None):
    archive = newc.Archive()
    for directory in ("dev", "proc", "sys", "tmp", "etc", "lib", "lib/modules", "bin"):
        archive.directory(directory)
    for guest_path, host_path in (files or {}).items():
        archive.file(guest_path.lstrip("/"), open(host_path, "rb").read(), 0o755)
    # The kernel opens it as PID 1's standard input and output.
    archive.char_device("dev/console", 5, 1)
    archive.file("init", open(program, "rb").read(), 0o755)
    listing = []
    for name, path, parameters in modules:
        archive.file("lib/modules/%s.ko" % name, open(path, "rb").read())
        listing.append("/lib/modules/%s.ko %s\n" % (name, parameters))
    archive.file("etc/modules", "".join(listing).encode())
    return archive.bytes()


class Machine:
    def __init__(self, program, far_ends=(), modules=(), qemu_args=(), kernel_args=(),
                 guest_args=(), files=None, memory_mb=256, timeout=600.0):
        self.cache = kernel_cache()
        self.vmlinux = os.path.join(self.cache, "vmlinux")
        if not os.path.exists(self.vmlinux):
            raise SystemExit("vm: no kernel in %s; scripts/deps (or scripts/vm-kernel) fetches it" % self.cache)
        self.program = program
        self.far_names = list(far_ends)
        self.modules = list(modules)
        self.qemu_args = list(qemu_args)
        self.kernel_args = list(kernel_args)
        self.guest_args = list(guest_args)
        self.files = dict(files or {})
        self.memory_mb = memory_mb
        self.timeout = timeout
        self.far = {}
        self.status = None
        self.ready_after = None

    def _command(self, directory, initramfs):
        accelerator = ["-accel", "kvm", "-cpu", "host"] if os.environ.get("TESTRS232_VM_KVM") == "1" \
            else ["-accel", "tcg"]
        append = ["console=ttyS0", "quiet", "panic=-1"] + self.kernel_args
        if self.guest_args:
            append += ["--"] + self.guest_args
        command = ["qemu-system-x86_64", "-M", "pc", *accelerator, "-m", str(self.memory_mb), "-smp", "1",
                   "-nodefaults", "-no-user-config", "-display", "none", "-vga", "none", "-nic", "none",
                   "-no-reboot", "-kernel", self.vmlinux, "-initrd", initramfs, "-append", " ".join(append),
                   "-chardev", "socket,id=console,path=%s/console" % directory, "-serial", "chardev:console",
                   "-chardev", "socket,id=monitor,path=%s/monitor" % directory, "-mon", "chardev=monitor,mode=control"]
        for name in self.far_names:
            command += ["-chardev", "socket,id=%s,path=%s/far-%s" % (name, directory, name)]
        return command + self.qemu_args

    def run(self):
        with tempfile.TemporaryDirectory(prefix="testrs232-vm-") as directory:
            initramfs = os.path.join(directory, "initramfs.cpio")
            with open(initramfs, "wb") as out:
                out.write(build_initramfs(self.program, modules_in_order(self.cache, self.modules), self.files))
            listeners = {}
            for name in ["console", "monitor"] + ["far-" + n for n in self.far_names]:
                listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                listener.bind(os.path.join(directory, name))
                listener.listen(1)
                listener.settimeout(30)
                listeners[name] = listener
            started = time.monotonic()
            qemu = subprocess.Popen(self._command(directory, initramfs), stdin=subprocess.DEVNULL)
            try:
                try:
                    connections = {name: listeners[name].accept()[0] for name in listeners}
                except socket.timeout:
                    print("vm: QEMU did not connect its chardevs (its message, if any, is above)")
                    return 1
                self.monitor = Monitor(connections["monitor"])
                for name in self.far_names:
                    self.far[name] = FarEnd(name, connections["far-" + name])
                self._serve(connections["console"], qemu, started)
                qemu.wait(timeout=30)
            finally:
                if qemu.poll() is None:
                    qemu.kill()
                    qemu.wait()
            total = time.monotonic() - started
        peak_mb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
        boot = "%.1f s" % self.ready_after if self.ready_after is not None else "never"
        print("vm: PID 1 up after %s, whole run %.1f s, QEMU peak memory %.0f MB" % (boot, total, peak_mb))
        if self.status is None:
            print("vm: the guest stopped without giving its tests' status")
            return 1
        return self.status

    def _serve(self, console, qemu, started):
        console.settimeout(1.0)
        pending = b""
        deadline = started + self.timeout
        while self.status is None:
            if time.monotonic() > deadline:
                print("vm: no end after %.0f s; stopping the machine" % self.timeout)
                return
            try:
                data = console.recv(65536)
            except socket.timeout:
                if qemu.poll() is not None:
                    return
                continue
            if not data:
                return
            pending += data
            while b"\n" in pending:
                line, pending = pending.split(b"\n", 1)
                line = line.rstrip(b"\r")
                at = line.find(MARK)
                if at < 0:
                    sys.stdout.buffer.write(line + b"\n")
                    sys.stdout.flush()
                    continue
                if at > 0:
                    sys.stdout.buffer.write(line[:at] + b"\n")
                request = line[at + 1:].decode("ascii", "replace")
                console.sendall(MARK + self._answer(request, started).encode() + b"\n")

    def _answer(self, request, started):
        words = request.split(" ")
        try:
            if words[0] == "hmp":
                return "ok " + self.monitor.human(request[4:]).encode().hex()
            if words[0] == "unplug":
                self.monitor.unplug(words[1])
                return "ok"
            if words[0] == "far-send":
                self.far[words[1]].send(bytes.fromhex(words[2]))
                return "ok"
            if words[0] == "far-break":
                self.monitor.send_break(words[1])
                return "ok"
            if words[0] == "far-take":
                return "ok " + self.far[words[1]].take().hex()
            if words[0] == "far-wait":
                return "ok " + self.far[words[1]].take(int(words[2]), int(words[3]) / 1000).hex()
            if words[0] == "ready":
                self.ready_after = time.monotonic() - started
                return "ok"
            if words[0] == "exit":
                self.status = int(words[1])
                return "ok"
            return "err unknown request"
        except (KeyError, IndexError, ValueError, RuntimeError, OSError) as error:
            return "err %s" % error
