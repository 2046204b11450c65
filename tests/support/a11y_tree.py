#!/usr/bin/python3
"""Reads a program's windows from the accessibility tree (AT-SPI), for the window tests.

Usage: a11y_tree.py PID [STEP...]
Waits (up to QZ_A11Y_TIMEOUT seconds, default 60) until the program with that process id shows a
window in the tree, then carries out the steps in order and prints the tree of every window of the
program, one line per object: depth, role, name and states, separated by tabs, each window after a
line "window<TAB>role<TAB>name", each dump after a line "dump".
Steps:
  wait=ROLE:NAME       wait until an object of that role and name is there (in any window)
  do=ROLE:NAME:ACTION  carry out the named action of that object ("click", "activate", "press")
  select=ROLE:NAME     select that object in its parent (a page tab in its list, a row in its table)
  key=ROLE:NAME:KEYS   give that object the keyboard focus and type the keys (xdotool's names) on the
                       display: what opens a modal window is pressed this way, since an action runs
                       inside the accessibility bus's own call and a modal loop there stops the bus
  keys=KEYS            type the keys (xdotool's names, separated by "+" within a chord and by
                       spaces between keys) on the display, to the window that has the focus
  dump                 print the tree now (otherwise once, after the last step)
Exits 0, or 1 with a line on stderr saying what it waited for and what it saw.
"""
import os
import subprocess
import sys
import time

import pyatspi

TIMEOUT = float(os.environ.get("QZ_A11Y_TIMEOUT", "60"))
STATES = [("showing", pyatspi.STATE_SHOWING), ("selected", pyatspi.STATE_SELECTED),
          ("checked", pyatspi.STATE_CHECKED), ("focused", pyatspi.STATE_FOCUSED),
          ("enabled", pyatspi.STATE_ENABLED)]


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            pass
    return None


def walk(node, depth=0):
    yield depth, node
    try:
        count = node.childCount
    except Exception:
        return
    # A list or table of thousands of rows is read up to a limit.
    for i in range(min(count, 2000)):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        if child is not None:
            yield from walk(child, depth + 1)


def states(node):
    try:
        set_ = node.getState()
    except Exception:
        return ""
    return ",".join(name for name, state in STATES if set_.contains(state))


def clean(text):
    return (text or "").replace("\t", " ").replace("\n", " ")


def dump(app):
    print("dump")
    for w in range(app.childCount):
        window = app.getChildAtIndex(w)
        if window is None:
            continue
        print("window\t%s\t%s" % (window.getRoleName(), clean(window.name)))
        for depth, node in walk(window):
            try:
                print("%d\t%s\t%s\t%s" % (depth, node.getRoleName(), clean(node.name), states(node)))
            except Exception:
                pass
    sys.stdout.flush()


def find(app, role, name):
    for w in range(app.childCount):
        window = app.getChildAtIndex(w)
        if window is None:
            continue
        for _, node in walk(window):
            try:
                if node.getRoleName() == role and clean(node.name) == name:
                    return node
            except Exception:
                pass
    return None


def seen(app):
    roles = []
    for w in range(app.childCount):
        window = app.getChildAtIndex(w)
        if window is not None:
            roles.append("%s '%s'" % (window.getRoleName(), clean(window.name)))
    return ", ".join(roles) or "no window"


def wait_for(pid, role, name):
    end = time.time() + TIMEOUT
    app = None
    while time.time() < end:
        app = application(pid)
        if app is not None:
            node = find(app, role, name) if role else (app if app.childCount > 0 else None)
            if node is not None:
                return app, node
        time.sleep(0.1)
    what = "%s '%s'" % (role, name) if role else "a window"
    saw = seen(app) if app is not None else "the program is not in the tree"
    sys.stderr.write("waited %.0f s for %s of process %d; saw %s\n" % (TIMEOUT, what, pid, saw))
    sys.exit(1)


def split(text, parts):
    fields = text.split(":", parts - 1)
    if len(fields) != parts:
        sys.stderr.write("bad step '%s'\n" % text)
        sys.exit(2)
    return fields


def main():
    if len(sys.argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    pid = int(sys.argv[1])
    app, _ = wait_for(pid, None, None)
    dumped = False
    for step in sys.argv[2:]:
        kind, _, arg = step.partition("=")
        if kind == "wait":
            role, name = split(arg, 2)
            app, _ = wait_for(pid, role, name)
        elif kind == "do":
            role, name, action = split(arg, 3)
            app, node = wait_for(pid, role, name)
            actions = node.queryAction()
            names = [actions.getName(i) for i in range(actions.nActions)]
            if action not in names:
                sys.stderr.write("%s '%s' has no action '%s' (has %s)\n" % (role, name, action, names))
                return 1
            actions.doAction(names.index(action))
        elif kind == "select":
            role, name = split(arg, 2)
            app, node = wait_for(pid, role, name)
            parent = node.parent
            parent.querySelection().selectChild(node.getIndexInParent())
        elif kind == "key":
            role, name, keys = split(arg, 3)
            app, node = wait_for(pid, role, name)
            node.queryComponent().grabFocus()
            end = time.time() + TIMEOUT
            while not node.getState().contains(pyatspi.STATE_FOCUSED) and time.time() < end:
                time.sleep(0.05)
            if not node.getState().contains(pyatspi.STATE_FOCUSED):
                sys.stderr.write("%s '%s' took no keyboard focus\n" % (role, name))
                return 1
            subprocess.run(["xdotool", "key", "--clearmodifiers"] + keys.split(), check=True)
        elif kind == "keys":
            subprocess.run(["xdotool", "key", "--clearmodifiers"] + arg.split(), check=True)
        elif kind == "dump":
            dump(app)
            dumped = True
        else:
            sys.stderr.write("unknown step '%s'\n" % step)
            return 2
    if not dumped:
        dump(app)
    return 0


if __name__ == "__main__":
    sys.exit(main())
