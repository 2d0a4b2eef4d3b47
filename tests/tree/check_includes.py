#!/usr/bin/env python3
"""The system's sources reach the layers through their public headers only,
and each folder only what lies below it.

Usage: check_includes.py SOURCE_DIR COMPILE_COMMANDS

The build keeps Qt and a layer's src/ off the system's include path, but a
quoted include is looked for beside the including file first, so
#include "../platform/vcl/src/cp1252.h" would still compile. Each source of
the system is preprocessed here with its own command, and every file it
reads must be the system's own, a layer's include/, or the machine's
(Qt's excepted). The window (ui/, app/) sits on top: nothing else reads
ui/, and the line below it (exchange/, line/, port_map/, shown_text/) and
testrs232-ports read nothing of the GUI library; each of those folders reads
only the ones below it: exchange/ over line/, over port_map/, over
shown_text/.
"""
import json
import os
import shlex
import subprocess
import sys

SYSTEM = ("app", "ui", "line", "port_map", "shown_text", "exchange", "ports", "loop", "about")
INTERFACES = ("platform/vcl/include", "platform/win32/include", "platform/devices/include", "platform/utf8/include")
# What each folder of the system may not read.
BELOW_THE_WINDOW = ("ui", "platform/vcl")
REFUSED = {
    "line": BELOW_THE_WINDOW + ("exchange",),
    "port_map": BELOW_THE_WINDOW + ("exchange", "line"),
    "shown_text": BELOW_THE_WINDOW + ("exchange", "line", "port_map"),
    "exchange": BELOW_THE_WINDOW,
    "ports": BELOW_THE_WINDOW + ("exchange",),
    "loop": BELOW_THE_WINDOW + ("exchange", "ports"),
    "about": BELOW_THE_WINDOW + ("exchange", "line", "port_map", "shown_text", "ports", "loop"),
}


def allowed(path, source_dir, folder):
    real = os.path.realpath(path)
    inside = os.path.relpath(real, source_dir)
    if inside.startswith(".."):
        return not any(part.lower().startswith("qt") for part in real.split(os.sep))
    if any(inside.startswith(r + os.sep) for r in REFUSED.get(folder, ())):
        return False
    return inside.split(os.sep)[0] in SYSTEM or any(inside.startswith(i + os.sep) for i in INTERFACES)


def dependencies(entry):
    arguments = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    command, skip = [], False
    for argument in arguments:
        if skip:
            skip = False
        elif argument in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
        elif argument not in ("-c", "-MD", "-MMD"):
            command.append(argument)
    made = subprocess.run(command + ["-M", "-MG"], cwd=entry["directory"], capture_output=True, text=True)
    if made.returncode != 0:
        raise SystemExit(f"{entry['file']}: {made.stderr}")
    words = made.stdout.replace("\\\n", " ").split(":", 1)[1].split()
    return [os.path.join(entry["directory"], w) for w in words]


def main():
    source_dir = os.path.realpath(sys.argv[1])
    with open(sys.argv[2]) as f:
        entries = json.load(f)
    faults, checked = [], 0
    for entry in entries:
        source = os.path.relpath(os.path.realpath(entry["file"]), source_dir)
        folder = source.split(os.sep)[0]
        if folder not in SYSTEM:
            continue
        checked += 1
        for path in dependencies(entry):
            if not allowed(path, source_dir, folder):
                faults.append(f"{source} reads {os.path.relpath(os.path.realpath(path), source_dir)}")
    if checked == 0:
        raise SystemExit("no source of the system in the compile commands")
    for fault in sorted(set(faults)):
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
