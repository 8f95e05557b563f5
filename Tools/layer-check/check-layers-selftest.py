#!/usr/bin/env python3
"""Proves that check-layers.py finds what it is there to find, on small trees."""
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check-layers.py")


def run(files, list_sources=True):
    """Writes the tree, lists its sources in Source/Sources.cmake (or none), runs the check."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as handle:
                handle.write(text)
        listed = sorted(p[len("Source/"):] for p in files if p.startswith("Source/") and p.endswith(".cpp"))
        if not list_sources:
            listed = []
        with open(os.path.join(root, "Source", "Sources.cmake"), "w", encoding="utf-8") as handle:
            handle.write("set(ALL\n" + "".join(f"    {p}\n" for p in listed) + ")\n")
        result = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return result.returncode, result.stdout


CASES = [
    ("clean tree", 0, "", {
        "Source/engine/Record.h": "#pragma once\n",
        "Source/fm/Voice.cpp": '#include "engine/Record.h"\n',
        "Source/processor/P.cpp": '#include "fm/Voice.h"\n#include "presets/L.h"\n',
        "Source/fm/Voice.h": "#pragma once\n",
        "Source/presets/L.h": "#pragma once\n",
    }),
    ("dsp includes the processor", 1, "a higher layer", {
        "Source/processor/P.h": "#pragma once\n",
        "Source/fm/Voice.cpp": '#include "processor/P.h"\n',
    }),
    ("a dsp test includes a processor test helper", 1, "a higher layer", {
        "Source/processor/P.h": "#pragma once\n",
        "Tests/processor/Support.h": '#include "processor/P.h"\n',
        "Tests/fm/VoiceTest.cpp": '#include "../processor/Support.h"\n',
    }),
    ("two rooms of one layer include each other", 1, "folder cycle", {
        "Source/effects/slot/Slot.h": '#include "effects/time/Delay.h"\n',
        "Source/effects/time/Delay.h": '#include "effects/slot/Slot.h"\n',
    }),
    ("a source file in no list", 1, "in no layer's list", {
        "Source/fm/Voice.cpp": "\n",
    }),
]


def main():
    failures = 0
    for name, expected_code, expected_text, files in CASES:
        code, out = run(files, list_sources=name != "a source file in no list")
        ok = code == expected_code and expected_text in out
        print(("ok   " if ok else "FAIL ") + name + ("" if ok else f": exit {code}\n{out}"))
        failures += 0 if ok else 1
    print(f"{len(CASES) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
