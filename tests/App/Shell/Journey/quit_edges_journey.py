"""The edges of a quit, through the accessibility tree: a project whose edits cannot be saved (its
package was moved away) and a quit answered with Quit Anyway, with the recording window open and
with the project window alone: Vexelo exits and asks nothing more. Then a quit in the middle of a
take over such a project, answered with Cancel: the take that the quit stopped opens its Project
window. Run by run-quit-journey under Xvfb with openbox, a session bus and a private sound
server."""

import glob
import os
import shutil
import subprocess
import sys
import time

from first_launch_journey import (application, continue_to_start_chooser, enabled, find, press,
                                  showing, wait_for, walk)
from quit_journey import busy_picture, end, fail, launch, recording_window, start_take
from recording_journey import pick_screen

EXIT_LIMIT = 30
CONFIRM = "Some projects could not be saved."


def alerts(app):
    """The message boxes Vexelo shows now, by their titles and texts (the tour's coach marks are
    none)."""
    shown = []
    for node in walk(app):
        try:
            if node.getRoleName() == "alert" and showing(node):
                texts = [child.name for child in walk(node)
                         if child.getRoleName() == "label" and child.name]
                shown.append((node.name, texts))
        except Exception:
            continue
    return shown


def alert_saying(app, text):
    for node in walk(app):
        try:
            if node.getRoleName() not in ("alert", "dialog") or not showing(node):
                continue
            if any(child.name == text for child in walk(node) if child.getRoleName() == "label"):
                return node
        except Exception:
            continue
    return None


def project_window(app, name):
    return wait_for(f"the Project window of {name}", lambda: find(app, "frame", name), timeout=60)


def opened(project):
    """Waits for the project to be open: Export is enabled once it is."""
    wait_for("the project open", lambda: (lambda node: node if node is not None and enabled(node)
                                          else None)(find(project, "push button", "Export")),
             timeout=60)


def unsaveable_edit(app, project, package):
    """Moves the package away and makes an edit, whose save then fails; lets its error be."""
    shutil.move(package, package + ".away")
    press(wait_for("the output ratio menu", lambda: find(project, "push button", "Output ratio")),
          "Output ratio")
    press(wait_for("the 1:1 ratio", lambda: find(app, "menu item", "1:1")), "1:1")
    error = wait_for("the failed save's alert",
                     lambda: next((node for node in walk(app)
                                   if node.getRoleName() in ("alert", "dialog") and showing(node)
                                   and "Failed to save" in " ".join(
                                       child.name or "" for child in walk(node))), None))
    press(wait_for("its OK", lambda: find(error, "push button", "OK")), "OK")
    time.sleep(0.5)


def ctrl_q():
    """Ctrl+Q in a Vexelo window that takes the focus: some managers list windows of Vexelo's
    class that are none of its top-level windows."""
    shown = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "^Vexelo$"],
                           capture_output=True, text=True).stdout.split()
    for window in reversed(shown):
        subprocess.run(["xdotool", "windowactivate", "--sync", window], capture_output=True)
        active = subprocess.run(["xdotool", "getactivewindow"], capture_output=True,
                                text=True).stdout.strip()
        if active == window:
            subprocess.run(["xdotool", "key", "ctrl+q"], check=True)
            print("pressed Ctrl+Q")
            return
    fail(f"no Vexelo window took the focus ({shown})")


def launch_with_an_unsaveable_edit(program, package, name):
    """Vexelo launched with the package, its project window edited where no save can reach."""
    process = launch(program, package)
    app = wait_for("the Vexelo application", lambda: application("Vexelo"), timeout=60)
    project = project_window(app, name)
    opened(project)
    unsaveable_edit(app, project, package)
    return process, app


def quit_anyway(process, app, what):
    ctrl_q()
    confirm = wait_for("the question about the unsaved project",
                       lambda: alert_saying(app, CONFIRM), timeout=60)
    press(wait_for("Quit Anyway", lambda: find(confirm, "push button", "Quit Anyway")),
          "Quit Anyway")
    answered = time.time()
    while process.poll() is None:
        if time.time() - answered > EXIT_LIMIT:
            fail(f"Vexelo still ran {EXIT_LIMIT} s after Quit Anyway ({what})")
        try:
            asked = [shown for shown in alerts(app) if CONFIRM not in shown[1]]
        except Exception:
            asked = []
        if asked:
            fail(f"after Quit Anyway ({what}) Vexelo asked again: {asked}")
        time.sleep(0.1)
    if process.returncode != 0:
        fail(f"Vexelo ended with status {process.returncode} after Quit Anyway ({what})")
    print(f"Vexelo ended {time.time() - answered:.2f} s after Quit Anyway ({what})")


def main():
    program, movies = sys.argv[1], sys.argv[2]
    folder = os.path.join(movies, "Vexelo")

    # A take to work on, stopped in the recording window: its Project window opens.
    process, picture, window, stop, began = start_take(program)
    time.sleep(3)
    press(stop, "Stop")
    end(picture)
    app = wait_for("the Vexelo application", lambda: application("Vexelo"))
    packages = glob.glob(os.path.join(folder, "*.vexelo"))
    if len(packages) != 1:
        fail(f"{len(packages)} packages after the first take")
    package = packages[0]
    name = os.path.splitext(os.path.basename(package))[0]
    project = project_window(app, name)
    opened(project)

    # Quit Anyway with the recording window open.
    unsaveable_edit(app, project, package)
    quit_anyway(process, app, "with the recording window open")
    shutil.move(package + ".away", package)

    # Quit Anyway with the project window alone.
    process, app = launch_with_an_unsaveable_edit(program, package, name)
    quit_anyway(process, app, "with the project window alone")
    shutil.move(package + ".away", package)

    # A quit in the middle of a take over that project, cancelled: the take opens.
    process, app = launch_with_an_unsaveable_edit(program, package, name)
    # Vexelo started again brings up the recording window of the one that runs.
    again = launch(program)
    window = recording_window(app)
    again.wait(timeout=30)
    press(continue_to_start_chooser(window), "New Recording")
    pick_screen(window)
    picture = busy_picture()
    record = wait_for("the Record button", lambda: find(window, "push button", "Record"))
    press(record, "Record")
    wait_for("the Stop button of a running recording",
             lambda: find(window, "push button", "Stop"), timeout=30)
    time.sleep(3)
    ctrl_q()
    confirm = wait_for("the question about the unsaved project",
                       lambda: alert_saying(app, CONFIRM), timeout=90)
    end(picture)
    takes = [p for p in glob.glob(os.path.join(folder, "*.vexelo")) if p != package]
    if len(takes) != 1:
        fail(f"{len(takes)} new packages after the take the quit stopped")
    take = os.path.splitext(os.path.basename(takes[0]))[0]
    press(wait_for("Cancel", lambda: find(confirm, "push button", "Cancel")), "Cancel")
    project_window(app, take)
    print(f"the quit was cancelled: the take {take} opened its Project window")
    if process.poll() is not None:
        fail("Vexelo ended although its quit was cancelled")
    # Back where it can be saved, the project lets the next quit go.
    shutil.move(package + ".away", package)
    ctrl_q()
    try:
        status = process.wait(timeout=90)
    except subprocess.TimeoutExpired:
        confirm = alert_saying(app, CONFIRM)
        if confirm is not None:
            press(find(confirm, "push button", "Quit Anyway"), "Quit Anyway")
        status = process.wait(timeout=EXIT_LIMIT)
    print(f"Vexelo ended with status {status}")
    print("PASS")


if __name__ == "__main__":
    main()
