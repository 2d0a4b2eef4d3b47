#!/usr/bin/env python3
"""Every shell script of the tree under shellcheck, found by its first line.

Usage: check_scripts.py SHELLCHECK SOURCE_DIR

A script is a file whose first line starts the POSIX shell or bash
(#!/bin/sh, #!/usr/bin/env bash, ...), or a file named *.sh. Build trees
(a folder holding CMakeCache.txt) and .git are not the tree's own.
"""
import os
import re
import subprocess
import sys

SHEBANG = re.compile(rb"^#!\s*(\S*/)?(env\s+)?(ba|da)?sh(\s|$)")


def scripts(source_dir):
    found = []
    for root, folders, files in os.walk(source_dir):
        folders[:] = sorted(
            f for f in folders if f != ".git" and not os.path.exists(os.path.join(root, f, "CMakeCache.txt"))
        )
        for name in sorted(files):
            path = os.path.join(root, name)
            if os.path.islink(path) or not os.path.isfile(path):
                continue
            with open(path, "rb") as f:
                first = f.readline(200)
            if name.endswith(".sh") or SHEBANG.match(first):
                found.append(os.path.relpath(path, source_dir))
    return found


def main():
    shellcheck, source_dir = sys.argv[1], os.path.realpath(sys.argv[2])
    found = scripts(source_dir)
    if not found:
        raise SystemExit("no shell script found")
    print("\n".join(found))
    return subprocess.run([shellcheck, *found], cwd=source_dir).returncode


if __name__ == "__main__":
    sys.exit(main())
