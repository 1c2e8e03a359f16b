#!/usr/bin/env python3
"""Runs scripts/check-edit-paths on small trees: the import and the passes may change a store's
project directly, any other product code fails."""

import pathlib
import subprocess
import sys
import tempfile

CHECKER = sys.argv[1]

CALL = "void f(TimelineEditorStore& s) { s.changeProject(change, history); }\n"

# (case, {file: text}, whether the check passes)
CASES = [
    ("the store, the import and the passes pass", {
        "Vexelo/TimelineEditor/Store/TimelineEditorStore.cpp": CALL,
        "Vexelo/TimelineEditor/Import/MediaImport.cpp": CALL,
        "Vexelo/TimelineEditor/Passes/Pass.h": "inline " + CALL,
    }, True),
    ("a view fails", {
        "Vexelo/Editor/Views/Timeline/TimelineView.cpp": CALL,
    }, False),
    ("the automation's passes are not the editor's", {
        "Vexelo/Automation/Passes/SmartEditPass.cpp": CALL,
    }, False),
    ("a member pointer elsewhere fails", {
        "Vexelo/Agent/Bridge/Methods.cpp": "auto m = &TimelineEditorStore::changeProject;\n",
    }, False),
    ("a name that only contains it passes", {
        "Vexelo/Agent/Bridge/Methods.cpp": "void changeProjectLater();\n",
    }, True),
    ("a comment that names it passes", {
        "Vexelo/Agent/EditPlans/Plan.h": "// Edits through apply, never changeProject.\n",
    }, True),
    ("tests and benchmarks are not checked", {
        "tests/TimelineEditor/StoreTests.cpp": CALL,
        "bench/StoreEditBench.cpp": CALL,
        "Vexelo/Model/TimelineProject.h": "\n",
    }, True),
]


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for name, text in files.items():
            path = pathlib.Path(root, name)
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        return subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)


failures = 0
for name, files, passes in CASES:
    result = run(files)
    if (result.returncode == 0) != passes:
        failures += 1
        print(f"FAIL {name}: exit {result.returncode}\n{result.stdout}{result.stderr}")
    else:
        print(f"ok   {name}")
sys.exit(1 if failures else 0)
