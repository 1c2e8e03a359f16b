"""A fresh account's first launch through the accessibility tree: the welcome, the Screen
Recording step and the optional setup, each looked at in a screenshot, then the start chooser;
the stored flags and the usage events say what happened. Run by run-onboarding-journey under
Xvfb and a session bus."""

import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "Shell", "Journey"))
from first_launch_journey import application, find, press, showing, wait_for  # noqa: E402


def screenshot(window, shots, name):
    extents = window.queryComponent().getExtents(0)
    path = os.path.join(shots, f"{name}.png")
    time.sleep(0.4)
    subprocess.run(["import", "-window", "root", "-crop",
                    f"{extents.width}x{extents.height}+{extents.x}+{extents.y}", path],
                   check=True)
    print(f"screenshot {path}")


def main():
    shots, home = sys.argv[1], sys.argv[2]
    app = wait_for("the Vexelo application", lambda: application("Vexelo"))
    window = wait_for("the recording window", lambda: find(app, "frame", "Vexelo"))

    start = wait_for("the welcome step", lambda: find(window, "push button", "Get Started"))
    wait_for("the step indicator", lambda: find(window, "label", "Step 1 of 3") or
             find(window, "filler", "Step 1 of 3") or find(window, "panel", "Step 1 of 3"))
    screenshot(window, shots, "1-welcome")
    press(start, "Get Started")

    wait_for("the Screen Recording step",
             lambda: find(window, "label", "Enable Screen Recording"))
    # The display is reachable here: the card says so and Continue is offered.
    wait_for("the Enabled chip", lambda: find(window, "label", "Enabled"))
    go_on = wait_for("Continue", lambda: find(window, "push button", "Continue"))
    screenshot(window, shots, "2-screen-recording")
    press(go_on, "Continue")

    wait_for("the optional setup", lambda: find(window, "label", "Optional Setup"))
    # Both steps have a Continue: the next one found must not be the step just left, whose
    # button a loaded machine may still report as showing for a moment.
    wait_for("the Screen Recording step to go", lambda: None if showing(go_on) else True)
    for title in ("Microphone", "Camera", "Input Monitoring", "Accessibility"):
        wait_for(f"the {title} card", lambda: find(window, "label", title))
    finish = wait_for("Continue", lambda: find(window, "push button", "Continue"))
    screenshot(window, shots, "3-optional-setup")
    press(finish, "Continue")

    wait_for("the start chooser", lambda: find(window, "push button", "New Recording"))
    screenshot(window, shots, "4-start-chooser")

    settings = open(os.path.join(home, ".config", "Vexelo", "Vexelo.conf")).read()
    if "Vexel.hasCompletedOnboarding=true" not in settings or "Vexel.onboardingStep" in settings:
        print(f"FAIL: the stored onboarding state is wrong:\n{settings}")
        sys.exit(1)
    events = []
    log = os.path.join(home, ".local", "share", "Vexelo", "Vexelo", "usage-events.jsonl")
    for line in open(log):
        event = json.loads(line)
        if event.get("event") == "onboarding_step_viewed":
            events.append(event["properties"]["step"])
        elif event.get("event") == "onboarding_completed":
            events.append("completed")
    if events != ["welcome", "required", "optional", "completed"]:
        print(f"FAIL: the onboarding events were {events}")
        sys.exit(1)
    print("PASS")


if __name__ == "__main__":
    main()
