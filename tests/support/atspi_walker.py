#!/usr/bin/python3
"""Reads a running application's window over AT-SPI as a screen reader does, without pause.

Usage: atspi_walker.py APPLICATION-NAME

Listens to every object, window and focus event and looks at each event's source, and walks the
whole tree (names, roles, states, relations, children) again and again, with the client cache off
so that every read reaches the application. Prints "found" once the application is on the desktop
and "walks N" after each walk; runs until it is stopped.
"""

import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

NAME = sys.argv[1]
walks = 0
found = False


def say(text):
    print(text, flush=True)


def look(node, depth=0):
    if node is None or depth > 40:
        return
    try:
        node.get_name()
        node.get_role()
        node.get_state_set()
        for relation in node.get_relation_set() or []:
            for index in range(relation.get_n_targets()):
                target = relation.get_target(index)
                if target is not None:
                    target.get_name()
        count = node.get_child_count()
    except GLib.Error:
        return
    for index in range(count):
        try:
            child = node.get_child_at_index(index)
        except GLib.Error:
            continue
        look(child, depth + 1)


def application():
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        try:
            candidate = desktop.get_child_at_index(index)
            if candidate is not None and candidate.get_name() == NAME:
                return candidate
        except GLib.Error:
            continue
    return None


def walk():
    global walks, found
    Atspi.Accessible.clear_cache(Atspi.get_desktop(0))
    app = application()
    if app is None:
        return True
    if not found:
        found = True
        app.set_cache_mask(Atspi.Cache.NONE)
        say("found")
    look(app)
    walks += 1
    say("walks %d" % walks)
    return True


def heard(event):
    source = event.source
    try:
        source.get_name()
        source.get_role()
        source.get_state_set()
        parent = source.get_parent()
        if parent is not None:
            parent.get_name()
    except GLib.Error:
        pass


listener = Atspi.EventListener.new(heard)
for kind in ("object:", "window:", "focus:"):
    listener.register(kind)
GLib.timeout_add(20, walk)
Atspi.event_main()
