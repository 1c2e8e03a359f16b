"""The coach-mark tour as a user takes it, through the accessibility tree: "Replay Tutorial" in
the Help menu starts the tour over the start chooser; "New Recording" opens the setup; "Next"
walks the source and audio steps; at the record step the user opens an existing project (a
second launch hands it over), and the tour goes on in its "Project" window through the preview,
the clips, the zoom lane (hidden before, shown again for its step), Privacy, Background and
Export, where "Done" ends it. A screenshot of every coach mark goes to the folder given. Run by run-tour-journey under Xvfb and a session bus.
Arguments: the Vexelo program, the project package, the screenshot folder."""

import os
import subprocess
import sys
import time

import pyatspi

# The tree walk and the presses of the first-launch journey.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "Shell", "Journey"))
import first_launch_journey as shared  # noqa: E402
from first_launch_journey import application, find, find_named, press  # noqa: E402


def failure_screenshot():
    if len(sys.argv) > 3:
        subprocess.run(["import", "-window", "root", os.path.join(sys.argv[3], "failure.png")])


def wait_for(what, find, timeout=20):
    return shared.wait_for(what, find, timeout, on_failure=failure_screenshot)


def shoot(folder, number):
    # The card moves into place over a fifth of a second; the screenshot waits for it.
    time.sleep(0.6)
    name = f"tour-step-{number:02d}" if number else "tour-skip-question"
    path = os.path.join(folder, f"{name}.png")
    subprocess.run(["import", "-window", "root", path], check=True)
    print(f"screenshot {path}")


def wait_for_step(app, number, count=10):
    return wait_for(f"the coach mark of step {number}",
                    lambda: find(app, "label", f"Step {number} of {count}"))


def main():
    program, package, shots = sys.argv[1], sys.argv[2], sys.argv[3]
    app = wait_for("the Vexelo application", lambda: application("Vexelo"))
    window = wait_for("the recording window", lambda: find(app, "frame", "Vexelo"))
    wait_for("the start chooser", lambda: find(window, "push button", "New Recording"))
    if find(app, "label", "Step 1 of 10") is not None:
        print("FAIL: the tour runs before it was asked for")
        sys.exit(1)

    help_menu = wait_for("the Help menu", lambda: find(window, "menu item", "Help"))
    press(help_menu, "Help")
    replay = wait_for("Replay Tutorial",
                      lambda: find(app, "menu item", "Replay Tutorial", shown=False))
    press(replay, "Replay Tutorial")
    # The menu the item was chosen from closes as a click elsewhere would close it.
    subprocess.run(["xdotool", "key", "Escape"], check=False)
    wait_for_step(app, 1)
    shoot(shots, 1)
    # Assistive technology meets the card as a modal dialog.
    card = wait_for("the callout card", lambda: find(window, "dialog", "Tutorial"))
    if not card.getState().contains(pyatspi.STATE_MODAL):
        print("FAIL: the callout card is not reported as modal")
        sys.exit(1)
    press(wait_for("New Recording", lambda: find(window, "push button", "New Recording")),
          "New Recording")
    for number in (2, 3):
        wait_for_step(app, number)
        shoot(shots, number)
        if number == 2:
            # "Skip" asks first; "Keep Going" leaves the tour where it was.
            press(wait_for("Skip", lambda: find(window, "push button", "Skip tutorial")), "Skip")
            keep = wait_for("the skip question", lambda: find(app, "push button", "Keep Going"))
            shoot(shots, 0)
            press(keep, "Keep Going")
            wait_for("the question to close",
                     lambda: True if find(app, "push button", "Keep Going") is None else None)
            wait_for_step(app, 2)
        press(wait_for("Next", lambda: find(window, "push button", "Next")), f"Next on {number}")
    wait_for_step(app, 4)
    shoot(shots, 4)

    # The user opens an existing project instead of recording: the tour follows to its window.
    subprocess.Popen([program, package], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    name = os.path.splitext(os.path.basename(package))[0]
    project = wait_for(f"the Project window of {name}", lambda: find(app, "frame", name),
                       timeout=40)
    for number in range(5, 11):
        wait_for_step(project, number, 10)
        if find(window, "label", f"Step {number} of 10") is not None:
            print(f"FAIL: the recording window shows step {number} too")
            sys.exit(1)
        if number == 7:
            wait_for("the zoom lane shown again for its step",
                     lambda: find_named(project, "Zoom lane"))
        shoot(shots, number)
        if number == 6 and find_named(project, "Zoom lane") is not None:
            # With the zoom lane hidden, its step shows it again.
            press(wait_for("the zoom lane's eye",
                           lambda: find(project, "push button", "Hide the Zoom lane")),
                  "Hide the Zoom lane")
        if number == 6:
            wait_for("the zoom lane to be hidden",
                     lambda: True if find_named(project, "Zoom lane") is None else None)
        button = "Done" if number == 10 else "Next"
        press(wait_for(button, lambda: find(project, "push button", button)),
              f"{button} on {number}")
    wait_for("the end of the tour",
             lambda: True if find(app, "label", "Step 10 of 10") is None else None)
    print("PASS")


if __name__ == "__main__":
    main()
