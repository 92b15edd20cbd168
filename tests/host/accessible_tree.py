#!/usr/bin/python3
"""Reads one program's accessibility tree over AT-SPI, as a screen reader
does, and acts on it. Started by the accessibility test on the test's own
D-Bus session, with the program's process id:

    accessible_tree.py <pid> tree [whole]
                                        every node, one JSON object a line;
                                        of a node that does not show only
                                        its role, name, states and extents
                                        unless "whole" is given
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
                                        each press prints the focused node
                                        (null when none has the focus)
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
    # under it are left out.
    try:
        entry = describe(node, path, whole)
        count = node.childCount
    except GLib.Error:
        return
    out.append((node, entry))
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
        count, keys = int(sys.argv[3]), sys.argv[4:]
        for _ in range(count):
            for key in keys:
                subprocess.run(["xdotool", "key", key], check=True)
                # The program handles the key and tells the bus.
                time.sleep(0.15)
                print(json.dumps(focused(app), ensure_ascii=False), flush=True)
        return
    if command == "type":
        typed(pid, sys.argv[3])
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
