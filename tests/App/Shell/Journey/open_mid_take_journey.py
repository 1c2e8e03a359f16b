"""A take's package opened while the take still records, by every road a user or an agent takes to
it, through the accessibility tree on a busy picture with a sine microphone: an agent's
vexelo_open_project through VexelMCP, a second launch naming the package (a file manager's
double-click hands it over), the Open dialog, and the start chooser's recent list of a second
Vexelo of the same account. Each says that the take still records and changes nothing; then the
user presses Stop, and the movie, given its index at the end, lasts as long as the take and its
session file and decodes to its end. Last a take is killed with SIGKILL: its package still opens
as a recording that was never stopped. Run by run-open-mid-take-journey under Xvfb, a window
manager, a session bus and a private sound server."""

import glob
import json
import os
import signal
import subprocess
import sys
import time

import pyatspi

from first_launch_journey import (continue_to_start_chooser, enabled, find, press, showing,
                                  wait_for, walk)
from quit_journey import end, launch, start_take, started

NEVER_STOPPED = "never stopped"
STILL_RECORDING = "is still being recorded"


def fail(message):
    print(f"FAIL: {message}")
    sys.exit(1)


def application_of(process):
    """The accessibility tree's application of one Vexelo process: two may run at once."""
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is not None and app.name == "Vexelo" and app.get_process_id() == process.pid:
                return app
        except Exception:
            continue
    return None


def launch_in_another_session(program):
    """A Vexelo of the same account in a session of its own: it hands nothing over to the first."""
    runtime = os.path.join(os.environ["HOME"], "second-session")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    environment = dict(os.environ, XDG_RUNTIME_DIR=runtime, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                       QT_QPA_PLATFORM="xcb")
    log = open(os.path.join(os.environ["HOME"], "vexelo.log"), "a")
    process = subprocess.Popen([program], env=environment, stdout=log, stderr=log)
    started.append(process)
    return process


def find_any(app, roles, contains):
    for role in roles:
        node = find(app, role, contains=contains)
        if node is not None:
            return node
    return None


def probe(movie, *arguments):
    return subprocess.run(["ffprobe", "-v", "error", *arguments, "-of", "csv=p=0", movie],
                          capture_output=True, text=True).stdout.strip()


def package_of_take(movies):
    packages = glob.glob(os.path.join(movies, "Vexelo", "*.vexelo"))
    return packages[0] if len(packages) == 1 else None


def still_recording_alert(app):
    return find_any(app, ("alert", "dialog"), "Still Recording")


def text_below(node):
    texts = []
    for child in walk(node):
        try:
            if child.name:
                texts.append(child.name)
        except Exception:
            continue
    return " | ".join(texts)


def close_still_recording_alert(app, road, also=None):
    """The alert that the road got instead of a project window: what it says, then OK."""
    alert = wait_for(f"the Still Recording alert after {road}",
                     lambda: still_recording_alert(app), timeout=30)
    said = text_below(alert)
    # Where VEXELO_SCREENSHOTS names a folder, the screen as the alert shows it.
    if os.environ.get("VEXELO_SCREENSHOTS"):
        time.sleep(0.5)
        subprocess.run(["import", "-window", "root", os.path.join(
            os.environ["VEXELO_SCREENSHOTS"], road.replace(" ", "-").replace("'", "") + ".png")])
    if STILL_RECORDING not in said or (also is not None and also not in said):
        fail(f"after {road} the alert says: {said}")
    print(f"{road}: {said}")
    press(wait_for("the alert's OK", lambda: find(alert, "push button", "OK")), "OK")
    wait_for("the alert gone", lambda: None if still_recording_alert(app) else True)


def movie_facts(package):
    movie = os.path.join(package, "recording.mov")
    return {
        "inode": os.stat(movie).st_ino,
        "rewrite": os.path.exists(os.path.join(package, ".recording.mov.indexing")),
    }


def check_untouched(package, before, road, app, name):
    now = movie_facts(package)
    if now["inode"] != before["inode"] or now["rewrite"]:
        fail(f"{road} wrote the movie again while the take recorded: {now}")
    if find(app, "frame", name) is not None:
        fail(f"{road} opened a Project window while the take recorded")
    with open(os.path.join(package, "session.vexelo.json")) as file:
        sidecar = json.load(file)
    if sidecar.get("recordingDuration", 0) != 0:
        fail(f"the session file changed after {road}")


def agent_open(mcp, package):
    """vexelo_open_project through VexelMCP, started as MCP clients start it; the tool's answer."""
    environment = {key: os.environ[key] for key in ("HOME", "PATH") if key in os.environ}
    environment.update(LOGNAME="user", USER="user", SHELL="/bin/sh", TERM="dumb")
    server = subprocess.Popen([mcp], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, env=environment, text=True)
    messages = [
        {"jsonrpc": "2.0", "id": 1, "method": "initialize",
         "params": {"protocolVersion": "2025-06-18", "capabilities": {},
                    "clientInfo": {"name": "open-mid-take-journey", "version": "1"}}},
        {"jsonrpc": "2.0", "method": "notifications/initialized"},
        {"jsonrpc": "2.0", "id": 2, "method": "tools/call",
         "params": {"name": "vexelo_open_project", "arguments": {"path": package}}},
    ]
    try:
        for message in messages:
            server.stdin.write(json.dumps(message) + "\n")
            server.stdin.flush()
            if "id" not in message:
                continue
            while True:
                line = server.stdout.readline()
                if not line:
                    fail("VexelMCP ended without answering")
                answer = json.loads(line)
                if answer.get("id") == message["id"]:
                    break
        result = answer.get("result", {})
        text = " ".join(part.get("text", "") for part in result.get("content", []))
        return bool(result.get("isError")), text or json.dumps(answer)
    finally:
        server.stdin.close()
        try:
            server.wait(timeout=20)
        except subprocess.TimeoutExpired:
            server.kill()
            server.wait()


def check_stopped_take(package, take):
    movie = os.path.join(package, "recording.mov")
    for _ in range(600):
        trace = subprocess.run(["ffprobe", "-v", "trace", movie], capture_output=True,
                               text=True).stderr
        if "type:'moof'" not in trace:
            break
        time.sleep(0.1)
    else:
        fail(f"{movie} kept its fragments a minute after the stop")
    length = float(probe(movie, "-show_entries", "format=duration") or 0)
    picture = float(probe(movie, "-select_streams", "v:0", "-show_entries", "stream=duration")
                    or 0)
    frames = probe(movie, "-select_streams", "v:0", "-show_entries", "frame=pts_time").split()
    # A frame's line may carry empty fields after its time.
    last = max((float(t.split(",")[0]) for t in frames if t.split(",")[0]), default=-1)
    with open(os.path.join(package, "session.vexelo.json")) as file:
        session = float(json.load(file).get("recordingDuration") or 0)
    print(f"{os.path.basename(package)}: take {take:.2f} s; movie {length:.2f} s (picture "
          f"{picture:.2f} s, last frame decoded at {last:.2f} s); session file {session:.2f} s")
    if not take - 2.5 <= picture <= take + 1.0:
        fail(f"the movie's picture lasts {picture:.2f} s of a {take:.2f} s take")
    if abs(session - length) > 0.3:
        fail(f"the session file says {session:.2f} s of a {length:.2f} s movie")
    if last < picture - 0.25:
        fail(f"the movie decodes to {last:.2f} s of its {picture:.2f} s")


def said_never_stopped(app):
    for node in walk(app):
        try:
            if showing(node) and NEVER_STOPPED in (node.name or ""):
                return node.name
        except Exception:
            continue
    return None


def project_open(app, name):
    project = wait_for(f"the Project window of {name}", lambda: find(app, "frame", name),
                       timeout=60)
    wait_for("the project open", lambda: (lambda node: node if node is not None and enabled(node)
                                          else None)(find(project, "push button", "Export")),
             timeout=60)
    return project


def main():
    # What goes wrong shows beside what the journey did: its runner keeps only the standard output.
    sys.stderr = sys.stdout
    program, movies, mcp = sys.argv[1], sys.argv[2], os.environ["VEXELMCP"]

    process, picture, window, stop, began = start_take(program)
    app = application_of(process)
    package = wait_for("the take's package",
                       lambda: package_of_take(movies) if package_of_take(movies) and
                       os.path.exists(os.path.join(package_of_take(movies), "session.vexelo.json"))
                       else None, timeout=30)
    name = os.path.splitext(os.path.basename(package))[0]
    time.sleep(3)
    before = movie_facts(package)

    refused, said = agent_open(mcp, package)
    print(f"the agent's open: {'error' if refused else 'result'}: {said}")
    if not refused or STILL_RECORDING not in said:
        fail("the agent's open did not say that the take still records")
    time.sleep(1)
    check_untouched(package, before, "the agent's open", app, name)

    later = launch(program, package)
    try:
        status = later.wait(timeout=20)
    except subprocess.TimeoutExpired:
        fail("the second launch did not hand the package over")
    if status != 0:
        fail(f"the second launch ended with status {status}")
    close_still_recording_alert(app, "the hand-over", "when you stop the recording")
    check_untouched(package, before, "the hand-over", app, name)

    shown = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Vexelo$"],
                           capture_output=True, text=True).stdout.split()
    if not shown:
        fail("the recording window is not on the screen")
    subprocess.run(["xdotool", "windowactivate", "--sync", shown[0], "key", "ctrl+o"], check=True)
    dialog = wait_for("the Open dialog",
                      lambda: find_any(app, ("dialog", "file chooser"), "package"))
    time.sleep(1)
    # Typed where the dialog puts the focus, its file name; then its Open Project key, which a
    # completion list the typing opened does not take.
    subprocess.run(["xdotool", "type", "--delay", "10", package], check=True)
    time.sleep(0.5)
    press(wait_for("the Open Project key", lambda: find(dialog, "push button", "Open Project")),
          "Open Project")
    print(f"typed {package} into {dialog.name!r}")
    close_still_recording_alert(app, "the Open dialog")
    check_untouched(package, before, "the Open dialog", app, name)

    # A second Vexelo of the same account (another session: no hand-over), at its start chooser.
    second = launch_in_another_session(program)
    second_app = wait_for("the second Vexelo", lambda: application_of(second), timeout=60)
    second_window = wait_for("its recording window",
                             lambda: find(second_app, "frame", "Vexelo"), timeout=60)
    continue_to_start_chooser(second_window)
    row = wait_for(f"the recent project {name}",
                   lambda: find(second_window, "push button", f"Open recent project {name}"),
                   timeout=30)
    if "Interrupted" in text_below(second_window):
        fail(f"the start chooser lists the take as interrupted: {text_below(second_window)}")
    press(row, f"the recent project {name}")
    close_still_recording_alert(second_app, "the recent list of a second Vexelo",
                                "Another Vexelo")
    check_untouched(package, before, "the recent list of a second Vexelo", second_app, name)
    end(second)
    second.wait()

    press(stop, "Stop")
    take = time.time() - began
    project = project_open(app, name)
    time.sleep(2)
    if said_never_stopped(app):
        fail(f"the stopped take says: {said_never_stopped(app)}")
    print(f"{name} opened as a stopped recording in {project.name!r}")
    end(picture)
    end(process)
    check_stopped_take(package, take)

    # Killed in the middle of a take, Vexelo lets go of its package: it opens, recovered.
    process, picture, window, stop, began = start_take(program)
    killed = wait_for("the new take's package",
                      lambda: next((p for p in glob.glob(os.path.join(movies, "Vexelo",
                                                                      "*.vexelo"))
                                    if p != package and os.path.exists(
                                        os.path.join(p, "session.vexelo.json"))), None),
                      timeout=30)
    time.sleep(5)
    process.send_signal(signal.SIGKILL)
    process.wait()
    end(picture)
    print(f"killed Vexelo in the middle of {os.path.basename(killed)}")
    reopened = launch(program, killed)
    reopened_app = wait_for("Vexelo again", lambda: application_of(reopened), timeout=60)
    killed_name = os.path.splitext(os.path.basename(killed))[0]
    project_open(reopened_app, killed_name)
    told = wait_for("the notice that the take was never stopped",
                    lambda: said_never_stopped(reopened_app), timeout=30)
    print(f"{killed_name} reopened, recovered: {told}")
    end(reopened)
    print("PASS")


if __name__ == "__main__":
    main()
