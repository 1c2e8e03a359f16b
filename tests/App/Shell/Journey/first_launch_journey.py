"""A first launch as a user takes it, through the accessibility tree: Vexelo starts on its
onboarding step, the user continues to the start chooser and opens a recent project, which
opens its "Project" window; there the user exports the project with the export sheet and finds
the movie in the export folder. Run by run-first-launch-journey under Xvfb and a session bus."""

import os
import sys
import time

import pyatspi


def wait_for(what, find, timeout=20, on_failure=None):
    end = time.time() + timeout
    while time.time() < end:
        found = find()
        if found is not None:
            return found
        time.sleep(0.2)
    print(f"FAIL: {what} did not appear within {timeout} s")
    if on_failure is not None:
        on_failure()
    sys.exit(1)


def application(name):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == name:
            return app
    return None


def walk(node):
    try:
        yield node
        for child in node:
            yield from walk(child)
    except Exception:
        return


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def enabled(node):
    try:
        return node.getState().contains(pyatspi.STATE_ENABLED)
    except Exception:
        return False


def find(root, role, name=None, contains=None, shown=True):
    for node in walk(root):
        try:
            if node.getRoleName() != role or (shown and not showing(node)):
                continue
            if name is not None and node.name != name:
                continue
            if contains is not None and contains not in node.name:
                continue
            return node
        except Exception:
            continue
    return None


def find_named(root, name):
    for node in walk(root):
        try:
            if node.name == name and showing(node):
                return node
        except Exception:
            continue
    return None


def press(node, what):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("Press", "press", "click", "Click", "Toggle", "SetFocus") or i == 0:
            action.doAction(i)
            print(f"pressed {what}")
            return
    print(f"FAIL: {what} offers no action")
    sys.exit(1)


def continue_to_start_chooser(window):
    """Continues through the onboarding until the start chooser shows; its New Recording key."""
    for _ in range(10):
        if find(window, "push button", "New Recording") is not None:
            break
        step = wait_for("an onboarding step",
                        lambda: find(window, "push button", "Get Started") or
                        find(window, "push button", "Continue"))
        press(step, step.name)
        time.sleep(0.5)
    return wait_for("the start chooser", lambda: find(window, "push button", "New Recording"))


def main():
    package = sys.argv[1] if len(sys.argv) > 1 else "Demo"
    app = wait_for("the Vexelo application", lambda: application("Vexelo"))
    window = wait_for("the recording window", lambda: find(app, "frame", "Vexelo"))
    print("the recording window is open")

    continue_to_start_chooser(window)
    print("the start chooser shows")

    recent = wait_for(f"the recent project {package}",
                      lambda: find(window, "push button", contains=package))
    press(recent, f"the recent project {recent.name!r}")

    project = wait_for(f"the Project window of {package}", lambda: find(app, "frame", package))
    print(f"the Project window of {package} opened")

    # The window shows while its package is read, Export disabled until the project is open; a
    # disabled button offers no action.
    export = wait_for("the export control, enabled",
                      lambda: (lambda node: node if node is not None and enabled(node) else None)(
                          find(project, "push button", "Export")))
    press(export, "Export in the toolbar")
    sheet = wait_for("the export sheet", lambda: find(app, "dialog", "Export"))
    confirm = wait_for("the sheet's Export button", lambda: find(sheet, "push button", "Export"))
    press(confirm, "Export in the sheet")

    folder = sys.argv[2] if len(sys.argv) > 2 else os.path.expanduser("~/Videos/Vexelo")
    movie = os.path.join(folder, f"{package}.mov")
    wait_for(f"the movie {movie}",
             lambda: movie if os.path.exists(movie) and os.path.getsize(movie) > 0 and
             find(project, "push button", "Export") is not None else None, timeout=90)
    print(f"the movie was exported: {movie} ({os.path.getsize(movie)} bytes)")
    print("PASS")


if __name__ == "__main__":
    main()
