"""The window's description, ui/TestRS.form, read as the library reads it:
the suite takes the window's title and size, each control's place and the
groups' items from there rather than keeping a copy of its own."""

import json
import os
import re

FORM = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "ui", "TestRS.form")


def _value(text):
    # A "text" (\" and \\ its only escapes) and a ["list", "of texts"] are
    # JSON; a number, True, False or a name are not.
    if text.startswith(("\"", "[")):
        return json.loads(text)
    if re.fullmatch(r"-?[0-9]+", text):
        return int(text)
    if text in ("True", "False"):
        return text == "True"
    return text


def read_form(path=FORM):
    """The window's properties, and each control's by name in creation
    order; a block's kind is its "Kind"."""
    window, controls, current = None, {}, None
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            stripped = line.strip()
            if not stripped or stripped.startswith("#"):
                continue
            block = re.fullmatch(r"(\w+): (\w+)", stripped)
            if block:
                current = {"Kind": block.group(2)}
                if line[0].isspace():
                    controls[block.group(1)] = current
                else:
                    window = current
                continue
            name, _, text = stripped.partition(" = ")
            current[name] = _value(text)
    return window, controls
