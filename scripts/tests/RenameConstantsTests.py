#!/usr/bin/env python3
"""Runs scripts/rename-k-constants on small trees: what it renames, what it leaves and refuses."""

import pathlib
import subprocess
import sys
import tempfile

RENAMER = sys.argv[1]

# (case, {file: text before}, {file: text after}, whether the run reports a refusal)
CASES = [
    ("a header's constant is renamed in its users, not in strings", {
        "Vexelo/Model/Limits.h": "constexpr int kMaxDepth = 3;  // kMaxDepth levels\n",
        "Vexelo/Model/Use.cpp": '#include "Vexelo/Model/Limits.h"\n'
                                'int f() { return kMaxDepth; }\nconst char* s = "kMaxDepth";\n',
    }, {
        "Vexelo/Model/Limits.h": "constexpr int maxDepth = 3;  // maxDepth levels\n",
        "Vexelo/Model/Use.cpp": '#include "Vexelo/Model/Limits.h"\n'
                                'int f() { return maxDepth; }\nconst char* s = "kMaxDepth";\n',
    }, False),
    ("a leading acronym is lowered whole", {
        "tests/A.cpp": "static const char* const kURLScheme = \"x\";\nconstexpr int kRGBA = 4;\n",
    }, {
        "tests/A.cpp": "static const char* const urlScheme = \"x\";\nconstexpr int rgba = 4;\n",
    }, False),
    ("a name of another library is left alone", {
        "Vexelo/A.cpp": "int f() { return icu::DateFormat::kShort; }\n",
    }, {
        "Vexelo/A.cpp": "int f() { return icu::DateFormat::kShort; }\n",
    }, False),
    ("a user naming the new name already is refused", {
        "Vexelo/Model/Limits.h": "constexpr int kPadding = 3;\n",
        "Vexelo/View.cpp": '#include "Vexelo/Model/Limits.h"\n'
                           "int f(int padding) { return padding + kPadding; }\n",
    }, {
        "Vexelo/Model/Limits.h": "constexpr int kPadding = 3;\n",
        "Vexelo/View.cpp": '#include "Vexelo/Model/Limits.h"\n'
                           "int f(int padding) { return padding + kPadding; }\n",
    }, True),
    ("a file that includes the definition and names the new name is refused", {
        "bench/Sizes.h": "constexpr int kSpan = 3;\n",
        "bench/Bench.cpp": '#include "Sizes.h"\nstruct S { int span; };\n',
    }, {
        "bench/Sizes.h": "constexpr int kSpan = 3;\n",
        "bench/Bench.cpp": '#include "Sizes.h"\nstruct S { int span; };\n',
    }, True),
    ("two names that would become one in a folder's batches are refused", {
        "tests/Model/A.cpp": "namespace {\nconstexpr int kXY = 1;\n}\n",
        "tests/Model/B.cpp": "namespace {\nconstexpr int kXy = 2;\n}\n",
    }, {
        "tests/Model/A.cpp": "namespace {\nconstexpr int kXY = 1;\n}\n",
        "tests/Model/B.cpp": "namespace {\nconstexpr int kXy = 2;\n}\n",
    }, True),
    ("a file-local name of another file of the folder is refused", {
        "tests/Model/A.cpp": "namespace {\nconstexpr int kLimit = 1;\n}\nint f() { return kLimit; }\n",
        "tests/Model/B.cpp": "namespace {\nconst int limit = 2;\n}\n",
    }, {
        "tests/Model/A.cpp": "namespace {\nconstexpr int kLimit = 1;\n}\nint f() { return kLimit; }\n",
        "tests/Model/B.cpp": "namespace {\nconst int limit = 2;\n}\n",
    }, True),
    ("a member of that name after . or -> is no clash", {
        "tests/B.cpp": "constexpr int kSpan = 3;\nint f(S s) { return s.span + kSpan; }\n",
    }, {
        "tests/B.cpp": "constexpr int span = 3;\nint f(S s) { return s.span + span; }\n",
    }, False),
]


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for name, text in files.items():
            path = pathlib.Path(root, name)
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        first = subprocess.run([sys.executable, RENAMER, root], capture_output=True, text=True)
        after = {name: pathlib.Path(root, name).read_text() for name in files}
        again = subprocess.run([sys.executable, RENAMER, root], capture_output=True, text=True)
        unchanged = after == {name: pathlib.Path(root, name).read_text() for name in files}
        return first, after, again, unchanged


failures = 0
for name, before, expected, refuses in CASES:
    first, after, again, unchanged = run(before)
    problems = []
    if after != expected:
        problems.append(f"wrote {after}")
    if (first.returncode != 0) != refuses:
        problems.append(f"exit {first.returncode}: {first.stderr}")
    if not unchanged or "0 renamed" not in again.stdout:
        problems.append(f"a second run changed the tree: {again.stdout}")
    if problems:
        failures += 1
        print(f"FAIL {name}: " + "; ".join(problems))
    else:
        print(f"ok   {name}")
sys.exit(1 if failures else 0)
