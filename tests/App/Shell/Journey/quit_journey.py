"""Takes ended the ways people end them, through the accessibility tree, on a busy picture: the
user presses Stop in the recording window and Ctrl+Q 0.1 s after; then, in a second launch, the
session ends with SIGTERM in the middle of a take. Each time Vexelo exits cleanly once the take is
finished: the movie has its one index at the end and lasts as long as the take, the session file
holds the pointer's samples, and the package reopens without saying it was never stopped. Run by
run-quit-journey under Xvfb with openbox, a session bus and a private sound server."""

import atexit
import glob
import json
import os
import signal
import subprocess
import sys
import time

from first_launch_journey import (application, continue_to_start_chooser, enabled, find, press,
                                  showing, wait_for, walk)
from recording_journey import pick_screen

TAKE_SECONDS = 8
EXIT_LIMIT = 90
NEVER_STOPPED = "never stopped"


def fail(message):
    print(f"FAIL: {message}")
    sys.exit(1)


# What the journey started and has not seen end: ended, by its process, when the journey ends.
started = []


@atexit.register
def end_started():
    for process in started:
        end(process)


def end(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=EXIT_LIMIT)
        except subprocess.TimeoutExpired:
            process.kill()
    process.wait()


def launch(program, *arguments):
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    log = open(os.path.join(os.environ["HOME"], "vexelo.log"), "a")
    process = subprocess.Popen([program, *arguments], env=environment, stdout=log, stderr=log)
    started.append(process)
    return process


def busy_picture():
    """A picture that changes everywhere 20 times a second over most of the screen, behind
    Vexelo: the encoder has frames queued when the take stops, and a loaded machine still drains
    them within the stop's own limit."""
    picture = subprocess.Popen(
        ["ffplay", "-loglevel", "quiet", "-an", "-noborder", "-left", "200", "-top", "125", "-x",
         "1200", "-y", "750", "-f", "lavfi", "testsrc2=s=1200x750:r=20,noise=alls=100:allf=t+u"],
        env=dict(os.environ, SDL_AUDIODRIVER="dummy"), stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL)
    started.append(picture)
    return picture


def recording_window(app):
    return wait_for("the recording window", lambda: find(app, "frame", "Vexelo"), timeout=60)


def start_take(program):
    """Launches Vexelo, goes to the recording setup, picks the screen and records with a busy
    picture; returns the process, the picture, the window, its Stop key and when the take
    began."""
    process = launch(program)
    app = wait_for("the Vexelo application", lambda: application("Vexelo"), timeout=60)
    window = recording_window(app)
    press(continue_to_start_chooser(window), "New Recording")
    pick_screen(window)
    record = wait_for("the Record button", lambda: find(window, "push button", "Record"))
    picture = busy_picture()
    time.sleep(1)
    began = time.time()
    press(record, "Record")
    stop = wait_for("the Stop button of a running recording",
                    lambda: find(window, "push button", "Stop"), timeout=30)
    return process, picture, window, stop, began


def wait_for_exit(process, what):
    try:
        status = process.wait(timeout=EXIT_LIMIT)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        fail(f"Vexelo still ran {EXIT_LIMIT} s after {what}")
    if status != 0:
        fail(f"Vexelo ended with status {status} after {what}")


def probe(movie, *arguments):
    return subprocess.run(["ffprobe", "-v", "error", *arguments, "-of", "csv=p=0", movie],
                          capture_output=True, text=True).stdout.strip()


def check_package(package, take):
    movie = os.path.join(package, "recording.mov")
    trace = subprocess.run(["ffprobe", "-v", "trace", movie], capture_output=True,
                           text=True).stderr
    if "type:'moof'" in trace:
        fail(f"{movie} was left in fragments, without its index at the end")
    video = float(probe(movie, "-select_streams", "v:0", "-show_entries", "stream=duration") or 0)
    # The movie begins a moment after the press; the stop ends it a moment after its own.
    if not take - 2.5 <= video <= take + 1.0:
        fail(f"the movie's picture lasts {video:.2f} s of a {take:.2f} s take")
    session = os.path.join(package, "session.vexelo.json")
    with open(session) as file:
        sidecar = json.load(file)
    samples = len(sidecar.get("cursorSamples", []))
    if samples < take * 10:
        fail(f"the session file ({os.path.getsize(session)} bytes) holds {samples} pointer "
             f"samples for a {take:.2f} s take: it is the one the start wrote")
    print(f"{os.path.basename(package)}: picture {video:.2f} s of a {take:.2f} s take, "
          f"session file {os.path.getsize(session)} bytes with {samples} pointer samples")


def check_reopens(program, package):
    process = launch(program, package)
    name = os.path.splitext(os.path.basename(package))[0]
    app = wait_for("the Vexelo application", lambda: application("Vexelo"), timeout=60)
    project = wait_for(f"the Project window of {name}", lambda: find(app, "frame", name),
                       timeout=60)
    # Export is enabled once the project is open; a notice about how it opened comes with it.
    wait_for("the project open", lambda: (lambda node: node if node is not None and enabled(node)
                                          else None)(find(project, "push button", "Export")),
             timeout=60)
    time.sleep(2)
    for node in walk(app):
        try:
            told = showing(node) and NEVER_STOPPED in (node.name or "")
        except Exception:
            continue
        if told:
            fail(f"reopened, {name} says: {node.name}")
    print(f"{name} reopens as a stopped recording")
    end(process)


def main():
    program, movies = sys.argv[1], sys.argv[2]
    found = []

    # Stop in the recording window, and Ctrl+Q in the same window 0.1 s after.
    process, picture, window, stop, began = start_take(program)
    time.sleep(TAKE_SECONDS)
    press(stop, "Stop")
    take = time.time() - began
    time.sleep(0.1)
    shown = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Vexelo$"],
                           capture_output=True, text=True).stdout.split()
    if not shown:
        fail("the recording window is not on the screen")
    subprocess.run(["xdotool", "windowactivate", "--sync", shown[0], "key", "ctrl+q"], check=True)
    print("pressed Ctrl+Q")
    wait_for_exit(process, "Ctrl+Q")
    end(picture)
    packages = sorted(glob.glob(os.path.join(movies, "Vexelo", "*.vexelo")))
    if len(packages) != 1:
        fail(f"{len(packages)} packages after the first take")
    check_package(packages[0], take)
    found.append(packages[0])

    # The session ends in the middle of a take.
    process, picture, window, stop, began = start_take(program)
    time.sleep(TAKE_SECONDS)
    process.send_signal(signal.SIGTERM)
    take = time.time() - began
    print("sent SIGTERM")
    wait_for_exit(process, "SIGTERM")
    end(picture)
    packages = [p for p in sorted(glob.glob(os.path.join(movies, "Vexelo", "*.vexelo")))
                if p not in found]
    if len(packages) != 1:
        fail(f"{len(packages)} new packages after the second take")
    check_package(packages[0], take)
    found.append(packages[0])

    for package in found:
        check_reopens(program, package)
    print("PASS")


if __name__ == "__main__":
    main()
