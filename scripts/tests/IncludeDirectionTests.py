#!/usr/bin/env python3
"""Runs scripts/check-includes on small trees: includes that point down pass, wrong-way ones fail.

Each tree holds the project's own CMakeLists.txt files (the declarations the check reads) and the
files of its case; a case may change a declaration to show how the check reads it.
"""

import pathlib
import subprocess
import sys
import tempfile

CHECKER = sys.argv[1]
PROJECT = pathlib.Path(CHECKER).resolve().parent.parent

# (case, {file: [included headers] | text appended to a CMakeLists.txt | (old, new) replaced in
# it}, None when the check passes or a text its report must hold)
CASES = [
    ("the declarations as they stand pass", {}, None),
    ("down the stack passes", {
        "Vexelo/Foundation/Uuid.h": [],
        "Vexelo/Model/TimelineProject.h": ["Vexelo/Foundation/Uuid.h"],
        "Vexelo/TimelineEditor/Lanes/LaneOrder.h": ["Vexelo/Model/TimelineProject.h"],
        "Vexelo/TimelineEditor/Store/Store.h": ["Vexelo/TimelineEditor/Lanes/LaneOrder.h"],
        "Vexelo/TimelineEditor/Passes/Pass.cpp": ["Vexelo/TimelineEditor/Store/Store.h",
                                                  "Vexelo/Foundation/Uuid.h"],
        "Vexelo/Editor/Features/Privacy/Views/View.cpp": ["Vexelo/TimelineEditor/Passes/Pass.h"],
        "Vexelo/TimelineEditor/Passes/Pass.h": [],
    }, None),
    ("Foundation including Model fails", {
        "Vexelo/Model/TimelineProject.h": [],
        "Vexelo/Foundation/Uuid.h": ["Vexelo/Model/TimelineProject.h"],
    }, "Vexelo/Foundation may not include"),
    ("Lanes including the store fails", {
        "Vexelo/TimelineEditor/Store/Store.h": [],
        "Vexelo/TimelineEditor/Lanes/LaneOrder.cpp": ["Vexelo/TimelineEditor/Store/Store.h"],
    }, "Vexelo/TimelineEditor/Lanes may not include"),
    ("the store including a view fails", {
        "Vexelo/Editor/Inspector/Views/View.h": [],
        "Vexelo/TimelineEditor/Store/Store.cpp": ["Vexelo/Editor/Inspector/Views/View.h"],
    }, "Vexelo/TimelineEditor/Store may not include"),
    ("Import and Audio are siblings", {
        "Vexelo/TimelineEditor/Audio/Waveform.h": [],
        "Vexelo/TimelineEditor/Import/MediaImport.cpp": ["Vexelo/TimelineEditor/Audio/Waveform.h"],
    }, "Vexelo/TimelineEditor/Import may not include"),
    ("Capture including the editor fails", {
        "Vexelo/TimelineEditor/Store/Store.h": [],
        "Vexelo/Capture/Tracker.cpp": ["Vexelo/TimelineEditor/Store/Store.h"],
    }, "Vexelo/Capture may not include"),
    ("the window-helper messages including the model fail", {
        "Vexelo/Model/TimelineProject.h": [],
        "Vexelo/Protocol/WindowHelper/Messages.cpp": ["Vexelo/Model/TimelineProject.h"],
    }, "Vexelo/Protocol/WindowHelper may not include"),
    ("the post-recording document including a capture source fails", {
        "Vexelo/Capture/Sources/Client.h": [],
        "Vexelo/Protocol/PostRecording/Job.cpp": ["Vexelo/Capture/Sources/Client.h"],
    }, "Vexelo/Protocol/PostRecording may not include"),
    ("an include of a library not in BELOW fails", {
        "Vexelo/Rendering/Frames/Frame.h": [],
        "Vexelo/Rendering/States/State.cpp": ["Vexelo/Rendering/Frames/Frame.h"],
    }, "Vexelo/Rendering/States may not include"),
    ("the same include passes once BELOW names the library", {
        "Vexelo/Rendering/Frames/Frame.h": [],
        "Vexelo/Rendering/States/State.cpp": ["Vexelo/Rendering/Frames/Frame.h"],
        "Vexelo/Rendering/States/CMakeLists.txt": ("BELOW VexeloModel",
                                                   "BELOW VexeloModel VexeloRenderingFrames"),
    }, None),
    ("a group in BELOW stands for its members", {
        "Vexelo/TimelineEditor/Audio/Waveform.h": [],
        "Vexelo/Automation/Passes/Pass.cpp": ["Vexelo/TimelineEditor/Audio/Waveform.h"],
    }, None),
    ("a library whose BELOW names one of a later row fails", {
        "Vexelo/Capture/Engine/CMakeLists.txt": ("BELOW VexeloCapture ",
                                                 "BELOW VexeloAutomationPlanning VexeloCapture "),
    }, "Automation is above Capture"),
    ("a library whose BELOW names one above it in its area fails", {
        "Vexelo/TimelineEditor/Lanes/CMakeLists.txt": ("BELOW VexeloModel",
                                                       "BELOW VexeloModel VexeloTimelineStore"),
    }, "its BELOW names a library above it"),
    ("two areas of one row using each other fail", {
        "Vexelo/Audio/Sounds/CMakeLists.txt": ("BELOW VexeloModel",
                                               "BELOW VexeloModel VexeloTimelineStore"),
        "Vexelo/TimelineEditor/Store/CMakeLists.txt": ("BELOW VexeloTimelineReducer",
                                                       "BELOW VexeloTimelineReducer VexeloAudioSounds"),
    }, "uses itself through"),
    ("a BELOW naming no declared library fails", {
        "Vexelo/TimelineEditor/Lanes/CMakeLists.txt": ("BELOW VexeloModel",
                                                       "BELOW VexeloModel VexeloLanesOfOld"),
    }, "BELOW names VexeloLanesOfOld, which no vexelo_library declares"),
    ("an area in no row fails", {
        "Vexelo/Elsewhere/CMakeLists.txt": "vexelo_library(VexeloElsewhere BELOW VexeloFoundation)\n",
    }, "Vexelo/Elsewhere: its area is in no row"),
    ("a file in no declared folder fails", {
        "Vexelo/TimelineEditor/Loose.cpp": [],
    }, "Vexelo/TimelineEditor/Loose.cpp: in no folder"),
    ("a missing project header fails", {
        "Vexelo/Model/TimelineProject.cpp": ["Vexelo/Model/Gone.h"],
    }, "Vexelo/Model/Gone.h does not exist"),
    ("Qt Widgets in UI pass", {
        "Vexelo/UI/Kit/CMakeLists.txt": "target_link_libraries(VexeloUIKit PUBLIC Qt6::Widgets)\n",
    }, None),
    ("a feature using the preview fails", {
        "Vexelo/Editor/Features/Privacy/CMakeLists.txt": ("BELOW VexeloEditorInspector",
                                                          "BELOW VexeloEditorPreview VexeloEditorInspector"),
    }, "Preview is above Features"),
    ("the session including a feature fails", {
        "Vexelo/Editor/Features/Camera/CameraInspectorState.h": [],
        "Vexelo/Editor/Session/State.h": ["Vexelo/Editor/Features/Camera/CameraInspectorState.h"],
    }, "Vexelo/Editor/Session may not include"),
    ("two kits of one row using each other fail", {
        "Vexelo/Editor/Canvas/CMakeLists.txt": ("BELOW VexeloEditorSession",
                                                "BELOW VexeloEditorInspector VexeloEditorSession"),
        "Vexelo/Editor/Inspector/CMakeLists.txt": ("BELOW VexeloEditorSession",
                                                   "BELOW VexeloEditorCanvas VexeloEditorSession"),
    }, "uses itself through"),
    ("an editor library linking Qt Widgets outside Views fails", {
        "Vexelo/Editor/Canvas/CMakeLists.txt": "target_link_libraries(VexeloEditorCanvas PUBLIC Qt6::Widgets)\n",
    }, "Vexelo/Editor/Canvas: links Qt Widgets outside a Views folder"),
    ("a pure app library naming a view library fails", {
        "Vexelo/App/AreaSelection/CMakeLists.txt": ("BELOW ", "BELOW VexeloEditorTimelineViews "),
    }, "a pure library uses the view library of Vexelo/Editor/Timeline/Views"),
    ("Qt Widgets below UI fail", {
        "Vexelo/Model/CMakeLists.txt": "find_package(Qt6 REQUIRED COMPONENTS Core Widgets)\n",
    }, "Vexelo/Model/CMakeLists.txt: Qt Widgets below UI"),
]


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for declaration in (PROJECT / "Vexelo").rglob("CMakeLists.txt"):
            path = pathlib.Path(root, declaration.relative_to(PROJECT))
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(declaration.read_text())
        for name, content in files.items():
            path = pathlib.Path(root, name)
            path.parent.mkdir(parents=True, exist_ok=True)
            if isinstance(content, tuple):
                old, new = content
                text = path.read_text() if path.exists() else ""
                if text.count(old) != 1:
                    return None, f"{name} does not hold {old!r} once"
                path.write_text(text.replace(old, new))
            elif isinstance(content, str):
                with path.open("a") as file:
                    file.write(content)
            else:
                path.write_text("".join(f'#include "{i}"\n' for i in content) +
                                "#include <vector>\n")
        result = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
        return result, result.stdout + result.stderr


failures = 0
for name, files, expected in CASES:
    result, output = run(files)
    if result is None:
        ok = False
    elif expected is None:
        ok = result.returncode == 0
    else:
        ok = result.returncode == 1 and expected in output
    if not ok:
        failures += 1
        code = "-" if result is None else result.returncode
        print(f"FAIL {name}: exit {code}\n{output}")
    else:
        print(f"ok   {name}")
sys.exit(1 if failures else 0)
