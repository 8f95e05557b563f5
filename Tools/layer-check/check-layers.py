#!/usr/bin/env python3
"""Keeps the include graph one-way.

Every folder of Source/ belongs to a layer; a file may include headers of its
own layer and of the layers below it, never of a layer above. Tests/<folder>
and Tools/ share the layer of what they exercise. On top of that the graph of
folders (who includes whom) must have no cycle, so that each room of a layer
can be read, built and tested before the ones that use it.

Usage: check-layers.py [SOURCE_ROOT]   (exit 1 and a list of offences on failure)
"""
import os
import re
import sys

# Lowest first. A folder not listed takes the layer of its nearest listed parent.
LAYERS = [
    ("platform", ["platform"]),
    ("dsp", ["engine", "fm", "effects"]),
    ("presets", ["presets"]),
    ("processor", ["processor"]),
    ("ui", ["ui"]),
    ("app", ["plugin", "standalone"]),
]
RANK = {name: i for i, (name, _) in enumerate(LAYERS)}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def layer_of(folder):
    """folder is relative to Source/ ("effects/time"); returns the layer name or None."""
    parts = folder.split("/")
    while parts:
        prefix = "/".join(parts)
        for name, roots in LAYERS:
            if prefix in roots:
                return name
        parts.pop()
    return None


def source_folder_of(path, root):
    """The Source/ folder whose layer a file takes: its own for Source/, the mirrored one for Tests/."""
    rel = os.path.relpath(path, root)
    top, _, rest = rel.partition(os.sep)
    folder = os.path.dirname(rest).replace(os.sep, "/")
    if top == "Source":
        return folder
    if top == "Tests":
        # Tests/support holds helpers that need nothing of the instrument.
        if folder == "support":
            return "platform"
        return folder if layer_of(folder) else None
    return None


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
    source = os.path.join(root, "Source")
    offences = []
    edges = {}
    for top in ("Source", "Tests"):
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            for f in sorted(files):
                if not f.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(dirpath, f)
                folder = source_folder_of(path, root)
                if folder is None:
                    continue
                here = layer_of(folder)
                if here is None:
                    offences.append(f"{os.path.relpath(path, root)}: folder '{folder}' belongs to no layer")
                    continue
                with open(path, encoding="utf-8", errors="replace") as handle:
                    text = handle.read()
                for included in INCLUDE.findall(text):
                    if included.startswith("."):
                        # "../processor/X.h" from a test: name it from the root it lies under.
                        resolved = os.path.normpath(os.path.join(dirpath, included))
                        for base in (source, os.path.join(root, "Tests")):
                            if resolved.startswith(base + os.sep):
                                included = os.path.relpath(resolved, base).replace(os.sep, "/")
                    # Test helpers ("processor/EngineSnapshotTestSupport.h") take the layer of their folder too.
                    if not (os.path.exists(os.path.join(source, included))
                            or os.path.exists(os.path.join(root, "Tests", included))):
                        continue  # a generated header, not a layer of the instrument
                    target_folder = os.path.dirname(included)
                    there = "platform" if target_folder == "support" else layer_of(target_folder)
                    rel = os.path.relpath(path, root)
                    if there is None:
                        offences.append(f"{rel}: includes {included}, whose folder belongs to no layer")
                    elif RANK[there] > RANK[here]:
                        offences.append(f"{rel} ({here}) includes {included} ({there}): a higher layer")
                    if path.startswith(source) and target_folder != folder:
                        edges.setdefault(folder, {}).setdefault(target_folder, rel + " -> " + included)

    # Folder cycles, found by depth-first search; each cycle is reported once with one include per step.
    state = {}
    def visit(node, stack):
        state[node] = 1
        stack.append(node)
        for nxt in sorted(edges.get(node, {})):
            if state.get(nxt) == 1:
                cycle = stack[stack.index(nxt):] + [nxt]
                steps = "; ".join(edges[a][b] for a, b in zip(cycle, cycle[1:]))
                offences.append("folder cycle " + " -> ".join(cycle) + " (" + steps + ")")
            elif nxt not in state:
                visit(nxt, stack)
        stack.pop()
        state[node] = 2
    for node in sorted(edges):
        if node not in state:
            visit(node, [])

    # Every source file belongs to exactly one layer's list, so none is left out of the build silently.
    with open(os.path.join(source, "Sources.cmake"), encoding="utf-8") as handle:
        listed = re.findall(r"^\s+(\S+\.cpp)\s*$", handle.read(), re.M)
    for duplicate in sorted({f for f in listed if listed.count(f) > 1}):
        offences.append(f"Source/{duplicate} is listed twice in Source/Sources.cmake")
    for dirpath, _, files in os.walk(source):
        for f in files:
            rel = os.path.relpath(os.path.join(dirpath, f), source).replace(os.sep, "/")
            if f.endswith(".cpp") and rel not in listed:
                offences.append(f"Source/{rel} is in no layer's list in Source/Sources.cmake")
    for rel in listed:
        if not os.path.exists(os.path.join(source, rel)):
            offences.append(f"Source/Sources.cmake lists Source/{rel}, which does not exist")

    if offences:
        print("\n".join(offences))
        print(f"{len(offences)} layer offence(s)")
        return 1
    print(f"layers one-way: {len(edges)} folders with outgoing includes, no cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
