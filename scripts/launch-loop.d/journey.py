"""One launch of the launch loop, through the accessibility tree: as the project window maps it is
moved to 0,0 and sized to 1920x1050 and its tree is read at once; the sidebar goes to the assistant
and back to the inspector (a real click), the pointer is left resting on the inspector's tab rail
while the sidebar fades, and the Camera, Audio and Overlays tabs are pressed within a second.
Argument: the package's name (the window's title)."""

import os
import random
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                                "App", "Shell", "Journey"))
from first_launch_journey import application, find, press, wait_for, walk  # noqa: E402

import pyatspi  # noqa: E402


def centre(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x + box.width // 2, box.y + box.height // 2


def main():
    name = sys.argv[1]
    app = wait_for("the Vexelo application", lambda: application("Vexelo"), timeout=20)
    project = wait_for(f"the Project window of {name}", lambda: find(app, "frame", name), 20)
    subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name, "windowmove", "0", "0",
                    "windowsize", "1920", "1050"], check=False)
    sum(1 for _ in walk(project))
    assistant = wait_for("Show the assistant",
                         lambda: find(project, "push button", "Show the assistant") or
                         find(project, "radio button", "Show the assistant"), 10)
    press(assistant, "Show the assistant")
    time.sleep(0.5)
    inspector = find(project, "push button", "Show the inspector") or \
        find(project, "radio button", "Show the inspector")
    rail = wait_for("the inspector's tab rail",
                    lambda: find(project, "panel", "Inspector tabs", shown=False) or
                    find(project, "filler", "Inspector tabs", shown=False), 10)
    x, y = centre(inspector)
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=False)
    # Back on one of the rail's buttons, as after pressing a tab, while the sidebar fades from
    # the assistant to the inspector: the assistant still lies over it.
    box = rail.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    rest = box.y + 22 + 48 * random.randrange(9)
    subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2), str(rest)], check=False)
    time.sleep(0.4)
    for tab in ("Camera", "Audio", "Overlays"):
        button = find(project, "push button", tab) or find(project, "check box", tab) or \
            find(project, "toggle button", tab)
        if button is not None:
            press(button, tab)
        time.sleep(0.2)
    time.sleep(0.5)
    print("journey done")


main()
