#!/usr/bin/python3
"""What a screen reader gets of the running Mosaiq window over AT-SPI: prints one line per
control (role and name) of every application named like the program, then checks what a
user of a screen reader needs. Exit 0 when every check holds, 1 otherwise."""
import sys
import time

import pyatspi


def controls(app):
    found = []

    def walk(node):
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is None:
                continue
            found.append((child.getRoleName(), child.name or ""))
            walk(child)

    walk(app)
    return found


def mosaiq():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and "mosaiq" in (app.name or "").lower():
            return app
    return None


def main():
    app = None
    for _ in range(300):
        app = mosaiq()
        if app is not None:
            break
        time.sleep(0.1)
    if app is None:
        print("atspi: the program is not on the accessibility bus", file=sys.stderr)
        return 1
    first = controls(app)
    tile_names = lambda found: set(n for r, n in found if n.startswith("Tile "))
    # The opening solve moves tiles meanwhile; a busy machine may take a while for one.
    second = first
    for _ in range(100):
        time.sleep(0.1)
        second = controls(app)
        if tile_names(second) != tile_names(first):
            break
    for role, name in first:
        print(f"{role}: {name}")
    failures = []
    buttons = [name for role, name in first if role == "push button"]
    if any(not name for name in buttons):
        failures.append("an unnamed button")
    if buttons.count("Cancel") > 1:
        failures.append("two Cancel buttons (a never-shown one is exposed)")
    if ("combo box", "Picture") not in first:
        failures.append("no list labelled Picture")
    tiles = [name for name in buttons if name.startswith("Tile ")]
    if len(tiles) != 24:
        failures.append(f"{len(tiles)} tiles named, not 24")
    if tile_names(first) == tile_names(second):
        failures.append("no tile's name changed while the solve moved tiles")
    for failure in failures:
        print(f"atspi: {failure}", file=sys.stderr)
    return 1 if failures else 0


sys.exit(main())
