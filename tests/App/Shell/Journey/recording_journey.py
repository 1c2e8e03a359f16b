"""A first recording as a user makes it, through the accessibility tree: past onboarding the user
starts a new recording, picks the screen in the source list, records, pauses, resumes and stops;
the package's "Project" window opens and the package holds the movie. Run by
run-recording-journey under Xvfb, a session bus and a private sound server."""

import glob
import os
import subprocess
import sys
import time

import pyatspi

from first_launch_journey import application, continue_to_start_chooser, find, press, wait_for


def extents(node):
    """Where a node is on the desktop, or None once its widget has gone."""
    try:
        return node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    except Exception:
        return None


def click(box, what):
    """Clicks the middle of a box the tree gave, as a pointer user would."""
    x, y = box.x + box.width // 2, box.y + box.height // 2
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True)
    print(f"clicked {what} at {x},{y}")


def described(node, text):
    try:
        return node.description == text
    except Exception:
        return False


def pick_screen(window):
    """Picks the screen in the source list, unless it is picked already."""
    def screen_row():
        for role in ("panel", "filler", "frame", "section", "list item"):
            node = find(window, role, "screen")
            if node is not None:
                return node
        return None

    # The source list makes its rows anew whenever what they show changes (a listing, a
    # thumbnail, the selection): a node found once may already be gone, so the screen's row is
    # looked up again each time, as a user looks at the list again.
    def screen_row_box():
        row = screen_row()
        return extents(row) if row is not None else None

    def picked_screen():
        row = screen_row()
        return row if row is not None and described(row, "Selected") else None

    if picked_screen() is None:
        click(wait_for("the screen in the source list", screen_row_box), "the screen's row")
    wait_for("the screen picked", picked_screen)


def main():
    movies = sys.argv[1]
    app = wait_for("the Vexelo application", lambda: application("Vexelo"))
    window = wait_for("the recording window", lambda: find(app, "frame", "Vexelo"))
    press(continue_to_start_chooser(window), "New Recording")
    pick_screen(window)

    record = wait_for("the Record button", lambda: find(window, "push button", "Record"))
    press(record, "Record")
    pause = wait_for("the Pause button of a running recording",
                     lambda: find(window, "push button", "Pause"), timeout=30)
    time.sleep(2)
    press(pause, "Pause")
    resume = wait_for("the Resume button", lambda: find(window, "push button", "Resume"))
    time.sleep(1)
    press(resume, "Resume")
    # The same key turns back into Pause once the recording runs again.
    wait_for("the recording running again",
             lambda: resume if resume.name == "Pause" else None)
    time.sleep(2)
    stop = wait_for("the Stop button", lambda: find(window, "push button", "Stop"))
    press(stop, "Stop")

    def project_window():
        for node in app:
            try:
                if node.getRoleName() == "frame" and node.name.startswith("Vexelo-"):
                    return node
            except Exception:
                continue
        return None

    project = wait_for("the new package's Project window", project_window, timeout=60)
    print(f"the Project window {project.name!r} opened")
    found = glob.glob(os.path.join(movies, "Vexelo", "Vexelo-*.vexelo", "recording.mov"))
    if not found or os.path.getsize(found[0]) == 0:
        print(f"FAIL: no recorded movie in {movies}/Vexelo")
        sys.exit(1)
    probe = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration",
                            "-of", "csv=p=0", found[0]], capture_output=True, text=True)
    duration = float(probe.stdout.strip() or 0)
    print(f"the package holds {found[0]} ({duration:.1f} s)")
    # About 4 s recorded around a 1 s pause; a loaded machine starts late, never records the pause.
    if not 1.5 <= duration <= 12:
        print(f"FAIL: the movie lasts {duration} s")
        sys.exit(1)
    print("PASS")


if __name__ == "__main__":
    main()
