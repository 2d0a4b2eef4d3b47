#!/usr/bin/env python3
"""No two files of the system need each other.

Usage: check_circles.py SOURCE_DIR

A header and its source are one unit (port_map/port_words.h and .cpp); a
unit that includes another's header depends on it. Every circle of such
dependencies among the system's folders is printed, and fails the check.
"""
import os
import re
import sys

SYSTEM = ("app", "ui", "line", "port_map", "shown_text", "exchange", "ports", "loop", "about")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def units(source_dir):
    found = {}
    for folder in SYSTEM:
        for root, _, files in os.walk(os.path.join(source_dir, folder)):
            for name in files:
                if name.endswith((".h", ".cpp")):
                    path = os.path.relpath(os.path.join(root, name), source_dir)
                    found.setdefault(os.path.splitext(path)[0], []).append(path)
    return found


def main():
    source_dir = os.path.realpath(sys.argv[1])
    found = units(source_dir)
    needs = {unit: set() for unit in found}
    for unit, paths in found.items():
        for path in paths:
            with open(os.path.join(source_dir, path), encoding="utf-8") as f:
                for included in INCLUDE.findall(f.read()):
                    other = os.path.splitext(included)[0]
                    if other in found and other != unit:
                        needs[unit].add(other)
    # Tarjan's strongly connected components: a component of more than one
    # unit is a circle.
    index, low, stack, on_stack, circles = {}, {}, [], set(), []

    def visit(unit):
        index[unit] = low[unit] = len(index)
        stack.append(unit)
        on_stack.add(unit)
        for other in sorted(needs[unit]):
            if other not in index:
                visit(other)
                low[unit] = min(low[unit], low[other])
            elif other in on_stack:
                low[unit] = min(low[unit], index[other])
        if low[unit] == index[unit]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == unit:
                    break
            if len(component) > 1:
                circles.append(sorted(component))

    for unit in sorted(needs):
        if unit not in index:
            visit(unit)
    for circle in circles:
        print("circle: " + " <-> ".join(circle))
    return 1 if circles else 0


if __name__ == "__main__":
    sys.exit(main())
