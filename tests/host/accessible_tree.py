#!/usr/bin/python3
"""Reads one program's accessibility tree over AT-SPI, as a screen reader
does, and acts on it. Started by the accessibility test on the test's own
D-Bus session, with the program's process id:

    accessible_tree.py <pid> tree [whole]
                                        the nodes, one JSON object a line:
                                        unless "whole" is given, of a node
                                        that does not show only its role,
                                        name, states and extents, and
                                        nothing under it
    accessible_tree.py <pid> focused    the node with the keyboard focus
    accessible_tree.py <pid> focus <role> <name>
                                        the same node takes the keyboard focus
    accessible_tree.py <pid> press <role> <name>
                                        the first showing node of that role
                                        and name (else the first one scrolled
                                        out of view) is pressed (or toggled)
    accessible_tree.py <pid> keys <count> <key>...
                                        presses the keys (xdotool names) in
                                        turn, `count` times over, and after
                                        each press prints the node the focus
                                        moved to (as the program told the
                                        bus; else the focused node, null
                                        when none has the focus)
    accessible_tree.py <pid> shots <window> <folder> <count> <key>...
                                        as keys, and writes the X window's
                                        picture to <folder>/0.bmp before the
                                        first press and to <folder>/<n>.bmp
                                        after the n-th, once the window shows
                                        a change around the control the focus
                                        moved to (or after a while without)
    accessible_tree.py <pid> round <count> <key>...
    accessible_tree.py <pid> roundshots <window> <folder> <count> <key>...
                                        as keys and shots, but stop once the
                                        focus is back on the first node it
                                        moved to (a round of the Tab key),
                                        after at most `count` presses
    accessible_tree.py <pid> until <name> <count> <key>...
    accessible_tree.py <pid> shotsuntil <window> <folder> <name> <count> <key>...
                                        as keys and shots, but stop once the
                                        focus is on a node named <name>
    accessible_tree.py <pid> type <text>
                                        types the text (xdotool) into the
                                        control in focus and prints each text
                                        change the program reported meanwhile,
                                        as a reader hears it: one JSON object
                                        a line (role, name, kind, text)

A node's line: its path of child indices from the application, role (and
the program's own name of it), name,
description, states (showing, focused, focusable, checked, checkable,
selected), the actions it offers, its text when it has one, and its extents
on the screen (x, y, width, height)."""

import json
import os
import struct
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

STATES = {
    "showing": pyatspi.STATE_SHOWING,
    "visible": pyatspi.STATE_VISIBLE,
    "focused": pyatspi.STATE_FOCUSED,
    "focusable": pyatspi.STATE_FOCUSABLE,
    "checked": pyatspi.STATE_CHECKED,
    "checkable": pyatspi.STATE_CHECKABLE,
    "selected": pyatspi.STATE_SELECTED,
    "editable": pyatspi.STATE_EDITABLE,
    "enabled": pyatspi.STATE_ENABLED,
    "sensitive": pyatspi.STATE_SENSITIVE,
}


def application(pid):
    """The desktop's application of process `pid`, waiting for it a while:
    the program registers itself once its first window shows."""
    deadline = time.monotonic() + 20
    while True:
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:
                continue
        if time.monotonic() > deadline:
            raise SystemExit("no accessible application of process %d" % pid)
        time.sleep(0.2)


def describe(node, path, whole=False):
    """A node's entry. Of a node that does not show (most of a program's
    tree: the pages behind the one in front, rows out of view) only what
    finds it is asked, its role, name, states and place: each question is a
    round trip on the bus that the program answers, and a whole tree's
    hidden nodes are most of a reading's questions."""
    states = node.getState()
    entry = {
        "path": path,
        "role": node.getRoleName(),
        "localizedRole": None,
        "name": node.name or "",
        "description": None,
        "states": [name for name, state in STATES.items() if states.contains(state)],
        "actions": [],
        "text": None,
        "extents": None,
    }
    shows = whole or not path or "showing" in entry["states"]
    if shows:
        # The program's own name of the role: the bridge gives several of its
        # roles one AT-SPI role (a menu button is a push button there).
        entry["localizedRole"] = node.getLocalizedRoleName()
        entry["description"] = node.description or ""
    try:
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        entry["extents"] = [box.x, box.y, box.width, box.height]
    except NotImplementedError:
        pass
    if not shows:
        return entry
    try:
        action = node.queryAction()
        entry["actions"] = [action.getName(i) for i in range(action.nActions)]
    except NotImplementedError:
        pass
    try:
        text = node.queryText()
        entry["text"] = text.getText(0, min(text.characterCount, 400))
    except NotImplementedError:
        pass
    return entry


def walk(node, path, out, whole=False):
    # A node can go while the tree is read (a page closing): it and what was
    # under it are left out. Unless the whole tree is asked for, what is
    # under a node that does not show (a page behind the one in front, most
    # of the tree) is not read: a row scrolled out of its list's view is
    # listed, its insides are not.
    try:
        entry = describe(node, path, whole)
        count = node.childCount
    except GLib.Error:
        return
    out.append((node, entry))
    if not whole and path and "showing" not in entry["states"]:
        return
    for index in range(count):
        try:
            child = node.getChildAtIndex(index)
        except GLib.Error:
            continue
        if child is not None:
            walk(child, path + [index], out, whole)


def focused(app):
    """The node with the keyboard focus, looked for under showing nodes: the
    deepest one, as the scopes around it say they have the focus too. Only
    the states and children are asked on the way (each question is a round
    trip on the bus); the node found is described whole."""
    found = None

    def look(node, path):
        nonlocal found
        try:
            states = node.getState()
            count = node.childCount
        except GLib.Error:
            return
        # A hidden node that says it has the focus is found too (the focus
        # on something not shown is a fault to see); what is under it is not
        # looked at.
        if path and states.contains(pyatspi.STATE_FOCUSED):
            found = (node, path)
        if path and not states.contains(pyatspi.STATE_SHOWING):
            return
        for index in range(count):
            try:
                child = node.getChildAtIndex(index)
            except GLib.Error:
                continue
            if child is not None:
                look(child, path + [index])

    look(app, [])
    if found is None:
        return None
    try:
        return describe(*found)
    except GLib.Error:
        return None


def path_of(node):
    """A node's path of child indices from its application, asked upwards:
    a round trip a level rather than one a node of the tree."""
    path = []
    while True:
        parent = node.parent
        if parent is None or parent.getRole() == pyatspi.ROLE_APPLICATION:
            break
        path.insert(0, node.getIndexInParent())
        node = parent
    if parent is not None:
        path.insert(0, node.getIndexInParent())
    return path


# How long a press waits for the window to show a change around the control
# the focus moved to, stretched as the tests' own waits are in sanitized runs,
# whose programs draw several times slower. Only a control that never shows
# its focus waits this long.
FOCUS_DRAWN_MS = 3000 * max(1, int(os.environ.get("MERVANTA_TEST_TIMEOUT_SCALE", "1") or 1))


class Picture:
    """An X window's picture as xwd dumps it: 32-bit pixels, blue, green,
    red and a spare byte, row by row, and where the window is on the
    screen."""

    def __init__(self, window):
        dump = subprocess.run(["xwd", "-silent", "-nobdrs", "-id", window], check=True,
                              stdout=subprocess.PIPE).stdout
        fields = struct.unpack(">25I", dump[:100])
        header_size, byte_order, bits_per_pixel = fields[0], fields[7], fields[11]
        if bits_per_pixel != 32 or byte_order != 0:
            raise SystemExit("xwd gave %d-bit pixels in byte order %d" % (bits_per_pixel, byte_order))
        self.width, self.height, self.row = fields[4], fields[5], fields[12]
        self.x, self.y = fields[22], fields[23]
        start = header_size + fields[19] * 12
        self.pixels = dump[start:start + self.row * self.height]

    def around(self, extents):
        """The pixels of the box `extents` (on the screen) and 4 more on each
        side, within the window, as one byte string."""
        left = max(0, extents[0] - self.x - 4)
        top = max(0, extents[1] - self.y - 4)
        right = min(self.width, extents[0] - self.x + extents[2] + 4)
        bottom = min(self.height, extents[1] - self.y + extents[3] + 4)
        if left >= right or top >= bottom:
            return b""
        return b"".join(self.pixels[y * self.row + left * 4:y * self.row + right * 4] for y in range(top, bottom))

    def save(self, path):
        """Writes the picture as a 32-bit BMP file, whose pixels are xwd's
        bytes as they are, rows from the bottom."""
        line = self.width * 4
        rows = [self.pixels[y * self.row:y * self.row + line] for y in range(self.height - 1, -1, -1)]
        info = struct.pack("<IiiHHIIiiII", 40, self.width, self.height, 1, 32, 0, line * self.height, 2835, 2835, 0, 0)
        with open(path, "wb") as out:
            out.write(b"BM" + struct.pack("<IHHI", 14 + len(info) + line * self.height, 0, 0, 14 + len(info)))
            out.write(info)
            out.write(b"".join(rows))


def pressed(pid, app, count, keys, shots=None, round_only=False, stop_at=None):
    """Presses the keys in turn, `count` times over, and prints after each
    press the node the program moved the focus to, as it tells the bus;
    when it tells nothing within a while (the focus stayed), the focused
    node as found in the tree. With `round_only`, stops once the focus is
    back on the first node it moved to; with `stop_at`, once it is on a
    node of that name."""
    moves = []

    def moved(event):
        try:
            if event.detail1 != 1 or event.host_application.get_process_id() != pid:
                return
            moves.append(event.source)
        except Exception:
            pass

    presses = [key for _ in range(count) for key in keys]
    state = {}

    def report(node):
        """Prints the node and gives its entry."""
        entry = None
        if node is not None:
            try:
                entry = describe(node, path_of(node))
            except GLib.Error:
                entry = None
        if entry is None:
            entry = focused(app)
        print(json.dumps(entry, ensure_ascii=False), flush=True)
        path = entry["path"] if entry else None
        if "first" not in state:
            state["first"] = path
        elif round_only and path is not None and path == state["first"]:
            presses.clear()
        if stop_at is not None and entry and entry["name"] == stop_at:
            presses.clear()
        return entry

    def shoot(entry, then):
        # The window's picture after this many presses, when asked for, then
        # `then`. The program draws the frame that shows the focus after it
        # told the bus (a sanitized one well after): the picture is taken
        # again until the box around the control now in focus differs from
        # the picture before the press, for FOCUS_DRAWN_MS at most. The
        # pictures before stay what they were.
        if shots is None:
            GLib.idle_add(then)
            return
        window, folder = shots
        before = state.get("picture")
        deadline = time.monotonic() + FOCUS_DRAWN_MS / 1000

        def attempt():
            picture = Picture(window)
            extents = entry["extents"] if entry else None
            if (before is not None and extents and picture.around(extents) == before.around(extents)
                    and time.monotonic() < deadline):
                return True
            picture.save("%s/%d.bmp" % (folder, state.get("shot", 0)))
            state["shot"] = state.get("shot", 0) + 1
            state["picture"] = picture
            GLib.idle_add(then)
            return False

        if attempt():
            GLib.timeout_add(50, attempt)

    def press_next():
        if not presses:
            pyatspi.Registry.stop()
            return False
        moves.clear()
        state.update(waited=0, seen=0, quiet=0)
        subprocess.run(["xdotool", "key", presses.pop(0)], check=True)
        GLib.timeout_add(20, settle)
        return False

    def settle():
        # The last focus event of this press once 100 ms pass without
        # another (a scope and then its first control take the focus in
        # turn); after two seconds without any, the focus stayed where it
        # was.
        state["waited"] += 20
        if len(moves) != state["seen"]:
            state["seen"] = len(moves)
            state["quiet"] = 0
        elif moves:
            state["quiet"] += 20
        if (moves and state["quiet"] >= 100) or (not moves and state["waited"] >= 2000):
            shoot(report(moves[-1] if moves else None), press_next)
            return False
        return True

    def start():
        shoot(None, press_next)
        return False

    pyatspi.Registry.registerEventListener(moved, "object:state-changed:focused")
    # The program hears that a reader listens before the first key; the
    # first picture is taken then, just before it.
    GLib.timeout_add(500, start)
    pyatspi.Registry.start()


def matching(nodes, role, name):
    """The nodes of that role and name that show; else those scrolled out of
    their list's view (not showing, but with a place on the screen, which a
    page that is hidden has not), which a press or the focus brings into
    view."""
    found = [(node, entry) for node, entry in nodes if entry["role"] == role and entry["name"] == name]
    showing = [pair for pair in found if "showing" in pair[1]["states"]]
    return showing or [pair for pair in found if pair[1]["extents"]]


def typed(pid, text):
    """Types `text` and prints the text changes process `pid` reported."""
    changes = []

    def changed(event):
        try:
            if event.host_application.get_process_id() != pid:
                return
            changes.append({"role": event.source.getRoleName(), "name": event.source.name or "",
                            "kind": event.type, "text": str(event.any_data or "")})
        except Exception:
            pass

    def type_then_stop():
        subprocess.run(["xdotool", "type", "--delay", "30", text], check=True)
        # The last changes reach the bus after the last key.
        GLib.timeout_add(1500, pyatspi.Registry.stop)
        return False

    pyatspi.Registry.registerEventListener(changed, "object:text-changed")
    # The program hears that a reader listens before the first key.
    GLib.timeout_add(700, type_then_stop)
    pyatspi.Registry.start()
    for change in changes:
        print(json.dumps(change, ensure_ascii=False))


def main():
    pid = int(sys.argv[1])
    command = sys.argv[2]
    app = application(pid)
    if command == "keys":
        pressed(pid, app, int(sys.argv[3]), sys.argv[4:])
        return
    if command == "shots":
        pressed(pid, app, int(sys.argv[5]), sys.argv[6:], (sys.argv[3], sys.argv[4]))
        return
    if command == "round":
        pressed(pid, app, int(sys.argv[3]), sys.argv[4:], round_only=True)
        return
    if command == "roundshots":
        pressed(pid, app, int(sys.argv[5]), sys.argv[6:], (sys.argv[3], sys.argv[4]), round_only=True)
        return
    if command == "shotsuntil":
        pressed(pid, app, int(sys.argv[6]), sys.argv[7:], (sys.argv[3], sys.argv[4]), stop_at=sys.argv[5])
        return
    if command == "until":
        pressed(pid, app, int(sys.argv[4]), sys.argv[5:], stop_at=sys.argv[3])
        return
    if command == "type":
        typed(pid, sys.argv[3])
        return
    if command == "focused":
        # Looked for on its own way down: no reading of the tree first.
        print(json.dumps(focused(app), ensure_ascii=False))
        return
    nodes = []
    walk(app, [], nodes, whole=sys.argv[3:] == ["whole"])
    if command == "tree":
        for _, entry in nodes:
            print(json.dumps(entry, ensure_ascii=False))
    elif command == "focused":
        print(json.dumps(focused(app), ensure_ascii=False))
    elif command == "focus":
        role, name = sys.argv[3], sys.argv[4]
        for node, entry in matching(nodes, role, name):
            node.queryComponent().grabFocus()
            print(json.dumps(entry, ensure_ascii=False))
            return
        raise SystemExit("no showing %s named %r" % (role, name))
    elif command == "press":
        role, name = sys.argv[3], sys.argv[4]
        for node, entry in matching(nodes, role, name):
            action = node.queryAction()
            names = [action.getName(i) for i in range(action.nActions)]
            # Qt lists "SetFocus" first; a control's own action follows.
            wanted = [i for i, n in enumerate(names) if n in ("Press", "Toggle")]
            try:
                action.doAction(wanted[0] if wanted else 0)
            except GLib.Error:
                # The press took the node away (a list that opened a page
                # rebuilt itself) before the answer came.
                pass
            print(json.dumps(entry, ensure_ascii=False))
            return
        raise SystemExit("no showing %s named %r" % (role, name))
    else:
        raise SystemExit("unknown command " + command)


if __name__ == "__main__":
    main()
