#!/usr/bin/env python3
"""In the window's sources, text that is more than ASCII is an _ansi literal.

Usage: check_literals.py FILE...

Every source is UTF-8, and so is every literal in it; the window's text
becomes code page 1252 in AnsiString only. A literal that holds more than
ASCII and reaches an AnsiString without _ansi would put UTF-8 bytes on the
screen and on the line, and nothing else would say so. Adjacent literals
are one (the suffix of any of them is the suffix of all).
"""
import re
import sys

TOKEN = re.compile(r'//[^\n]*|/\*.*?\*/|\'(?:\\.|[^\\\'\n])*\'|"((?:\\.|[^\\"\n])*)"(\w*)|(\S)', re.S)


def literal_groups(text):
    """Yields (line, [(body, suffix), ...]) for each run of adjacent literals."""
    group, start = [], 0
    for match in TOKEN.finditer(text):
        token = match.group(0)
        if token.startswith("//") or token.startswith("/*"):
            continue
        if token.startswith('"'):
            if not group:
                start = text.count("\n", 0, match.start()) + 1
            group.append((match.group(1), match.group(2)))
            continue
        if group:
            yield start, group
            group = []
    if group:
        yield start, group


def main():
    faults = []
    for path in sys.argv[1:]:
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for line, group in literal_groups(text):
            if any(not body.isascii() for body, _ in group) and not any(s == "_ansi" for _, s in group):
                faults.append(f"{path}:{line}: text beyond ASCII without _ansi: \"{group[0][0][:40]}\"")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
