#!/usr/bin/env python3
"""Runs scripts/check-includes on small trees: includes that point down pass, wrong-way ones fail."""

import pathlib
import runpy
import subprocess
import sys
import tempfile

CHECKER = sys.argv[1]

# (case, {file: [included headers], or the text of a CMakeLists.txt}, whether the check passes)
CASES = [
    ("down the stack passes", {
        "Vexelo/Foundation/Uuid.h": [],
        "Vexelo/Model/TimelineProject.h": ["Vexelo/Foundation/Uuid.h"],
        "Vexelo/TimelineEditor/Lanes/LaneOrder.h": ["Vexelo/Model/TimelineProject.h"],
        "Vexelo/TimelineEditor/Store/Store.h": ["Vexelo/TimelineEditor/Lanes/LaneOrder.h"],
        "Vexelo/TimelineEditor/Passes/Pass.cpp": ["Vexelo/TimelineEditor/Store/Store.h",
                                                  "Vexelo/Foundation/Uuid.h"],
        "Vexelo/Editor/Views/Area/View.cpp": ["Vexelo/TimelineEditor/Passes/Pass.h"],
        "Vexelo/TimelineEditor/Passes/Pass.h": [],
    }, True),
    ("Foundation including Model fails", {
        "Vexelo/Model/TimelineProject.h": [],
        "Vexelo/Foundation/Uuid.h": ["Vexelo/Model/TimelineProject.h"],
    }, False),
    ("Lanes including the store fails", {
        "Vexelo/TimelineEditor/Store/Store.h": [],
        "Vexelo/TimelineEditor/Lanes/LaneOrder.cpp": ["Vexelo/TimelineEditor/Store/Store.h"],
    }, False),
    ("the store including a view fails", {
        "Vexelo/Editor/Views/Area/View.h": [],
        "Vexelo/TimelineEditor/Store/Store.cpp": ["Vexelo/Editor/Views/Area/View.h"],
    }, False),
    ("Import and Audio are siblings", {
        "Vexelo/TimelineEditor/Audio/Waveform.h": [],
        "Vexelo/TimelineEditor/Import/MediaImport.cpp": ["Vexelo/TimelineEditor/Audio/Waveform.h"],
    }, False),
    ("Capture including the editor fails", {
        "Vexelo/TimelineEditor/Store/Store.h": [],
        "Vexelo/Capture/Tracker.cpp": ["Vexelo/TimelineEditor/Store/Store.h"],
    }, False),
    ("the window-helper messages including the model fail", {
        "Vexelo/Model/TimelineProject.h": [],
        "Vexelo/Protocol/WindowHelper/Messages.cpp": ["Vexelo/Model/TimelineProject.h"],
    }, False),
    ("the post-recording document including a capture source fails", {
        "Vexelo/Capture/Sources/Client.h": [],
        "Vexelo/Protocol/PostRecording/Job.cpp": ["Vexelo/Capture/Sources/Client.h"],
    }, False),
    ("a file in no layer fails", {
        "Vexelo/TimelineEditor/Loose.cpp": [],
    }, False),
    ("a missing project header fails", {
        "Vexelo/Model/TimelineProject.cpp": ["Vexelo/Model/Gone.h"],
    }, False),
    ("Qt Widgets in UI pass", {
        "Vexelo/UI/Kit/CMakeLists.txt": "target_link_libraries(VexeloUIKit PUBLIC Qt6::Widgets)\n",
    }, True),
    ("Qt Widgets below UI fail", {
        "Vexelo/Model/CMakeLists.txt": "find_package(Qt6 REQUIRED COMPONENTS Core Widgets)\n",
    }, False),
]


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for name, includes in files.items():
            path = pathlib.Path(root, name)
            path.parent.mkdir(parents=True, exist_ok=True)
            if isinstance(includes, str):
                path.write_text(includes)
            else:
                path.write_text("".join(f'#include "{i}"\n' for i in includes) +
                                "#include <vector>\n")
        return subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)


# (case, rows added to the checker's own table, whether the table passes)
TABLE_CASES = [
    ("the table as it stands passes", {}, True),
    ("an area using one of a later row fails", {
        "Vexelo/Capture/Engine": ["Vexelo/Automation/Planning"],
    }, False),
    ("two areas of one row using each other fail", {
        "Vexelo/Audio/Sounds": ["Vexelo/TimelineEditor/Store"],
        "Vexelo/TimelineEditor/Store": ["Vexelo/Audio/Sounds"],
    }, False),
    ("an area in no row fails", {"Vexelo/Elsewhere": ["Vexelo/Foundation"]}, False),
]

failures = 0
for name, files, passes in CASES:
    result = run(files)
    if (result.returncode == 0) != passes:
        failures += 1
        print(f"FAIL {name}: exit {result.returncode}\n{result.stdout}{result.stderr}")
    else:
        print(f"ok   {name}")

checker = runpy.run_path(CHECKER, run_name="checker")
table = dict(checker["LAYERS"])
for name, rows, passes in TABLE_CASES:
    checker["LAYERS"].clear()
    checker["LAYERS"].update(table)
    for layer, below in rows.items():
        checker["LAYERS"][layer] = checker["LAYERS"].get(layer, []) + below
    problems = checker["table_problems"]()
    if (not problems) != passes:
        failures += 1
        print(f"FAIL {name}: {problems}")
    else:
        print(f"ok   {name}")
sys.exit(1 if failures else 0)
