#!/usr/bin/env python3
"""Checks the include rules that keep the layers apart.

roomspan's model, figures, report and command-line files, and footprint/'s
plain part (record, model table, tracing, coverage, plot frame), include no
window header and reach no Qt Widgets header through their includes: the
model runs without windows, the command line without a display, and
footprint/'s plain part is to become a library without widgets. A window
header is a header of the suite that reaches Qt Widgets, or whose source
file beside it does (it builds widgets, as a window's part does).

Usage: check_layers.py SOURCE_ROOT QTWIDGETS_INCLUDE_DIR
       check_layers.py --self-test QTWIDGETS_INCLUDE_DIR
Prints each file that breaks a rule with the include chain that does, and
exits 1; a known exception that keeps the rule again is an error too, so
that the list only shrinks.
"""

import os
import re
import sys
import tempfile

# The folders of the suite whose headers the chains may pass through.
FOLDERS = ["platform", "stdctrls", "footprint", "cabling", "floorplan", "single", "room", "controls",
           "calculator", "testing"]

# Files that must stay without windows, by layer: (folder, file stems).
LAYERS = {
    "room model": ("room", ["RoomState", "RoomModel", "ProjectFile", "ProjectReadError", "CablingPlan",
                            "ReportFields"]),
    "room figures": ("room", ["CablingInput", "DelayFigureCache", "CablingSchedule", "ModelName", "PlanLayer"]),
    "room report": ("room", ["PlanReport", "DelayHatch", "TransmitterSymbol", "SelectionRing"]),
    "room command line": ("room", ["CommandModes", "DelaysMode"]),
    "footprint plain part": ("footprint", ["TRadiatorInfo", "ModelCoefficients", "FootprintEllipse",
                                           "TraceFootprint", "TraceColumns", "ColumnLanes", "ColumnLanesAvx",
                                           "ColumnLanesBody", "Coverage", "PlotFrame", "RadiatorColors"]),
}

# Files that still break a rule, and why; each to be mended, then taken off.
KNOWN_EXCEPTIONS = {}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def read_includes(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return INCLUDE.findall(f.read())


def check(root, widget_headers, layers=LAYERS, exceptions=KNOWN_EXCEPTIONS):
    """The rule's breaches in the tree at root, one message each."""
    files = {}
    for folder in FOLDERS:
        base = os.path.join(root, folder)
        if os.path.isdir(base):
            for name in sorted(os.listdir(base)):
                if name.endswith((".h", ".cpp")):
                    files[f"{folder}/{name}"] = read_includes(os.path.join(base, name))

    chains = {}

    def widget_chain(name):
        """The include chain from name to a Qt Widgets header, or None."""
        if name in chains:
            return chains[name]
        chains[name] = None  # an include cycle reaches nothing new
        for kind, target in files.get(name, []):
            if kind == "<":
                if target in widget_headers or target.split("/")[0] == "QtWidgets":
                    chains[name] = [name, f"<{target}>"]
                    return chains[name]
            elif target in files:
                rest = widget_chain(target)
                if rest:
                    chains[name] = [name] + rest
                    return chains[name]
        return None

    def window_chain(header):
        """Why header is a window header, as a chain; None when it is not one."""
        chain = widget_chain(header)
        if chain:
            return chain
        source = header[:-2] + ".cpp"
        if header.endswith(".h") and source in files:
            chain = widget_chain(source)
            if chain:
                return [header, "(its source)"] + chain
        return None

    broken = {}
    for layer, (folder, stems) in layers.items():
        for stem in stems:
            for ext in (".h", ".cpp"):
                name = f"{folder}/{stem}{ext}"
                if name not in files:
                    continue
                chain = widget_chain(name)
                for kind, target in files[name]:
                    if chain:
                        break
                    if kind == '"' and target in files:
                        rest = window_chain(target)
                        if rest:
                            chain = [name] + rest
                if chain:
                    broken[name] = (layer, chain)

    messages = [f"{name} ({layer}) reaches a window: {' -> '.join(chain)}"
                for name, (layer, chain) in sorted(broken.items()) if name not in exceptions]
    messages += [f"{name} is listed as an exception ({reason}) but keeps the rule now: take it off the list"
                 for name, reason in sorted(exceptions.items()) if name not in broken]
    return messages


def self_test(widget_headers):
    """The check on small trees with a known answer, so that it cannot pass by seeing nothing."""
    layers = {"model": ("room", ["Model"])}
    cases = [
        # name, files, exceptions, breaches expected
        ("Clean", {"room/Model.h": '#include <QString>\n#include "room/Plain.h"\n', "room/Plain.h": ""}, {}, 0),
        ("WidgetsDirectly", {"room/Model.cpp": "#include <QLabel>\n"}, {}, 1),
        ("WidgetsModuleHeader", {"room/Model.cpp": "#include <QtWidgets/QWidget>\n"}, {}, 1),
        ("ThroughAHeader", {"room/Model.h": '#include "platform/A.h"\n',
                            "platform/A.h": '#include "stdctrls/B.h"\n', "stdctrls/B.h": "#include <QDialog>\n"},
         {}, 1),
        # A window part whose header declares its widgets forward.
        ("WindowBySource", {"room/Model.cpp": '#include "room/Strip.h"\n', "room/Strip.h": "class QLabel;\n",
                            "room/Strip.cpp": '#include "room/Strip.h"\n#include <QPushButton>\n'}, {}, 1),
        ("IncludeCycle", {"room/Model.h": '#include "room/C.h"\n', "room/C.h": '#include "room/Model.h"\n'}, {}, 0),
        ("KnownException", {"room/Model.cpp": "#include <QLabel>\n"}, {"room/Model.cpp": "to be mended"}, 0),
        ("StaleException", {"room/Model.cpp": "#include <QString>\n"}, {"room/Model.cpp": "mended"}, 1),
    ]
    failed = 0
    for name, tree, exceptions, expected in cases:
        with tempfile.TemporaryDirectory() as root:
            for path, text in tree.items():
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                    f.write(text)
            found = check(root, widget_headers, layers, exceptions)
        if len(found) != expected:
            print(f"self-test {name}: {len(found)} breaches where {expected} were expected: {found}")
            failed = 1
    return failed


def main(argv):
    if len(argv) != 3:
        print("usage: check_layers.py SOURCE_ROOT|--self-test QTWIDGETS_INCLUDE_DIR", file=sys.stderr)
        return 2
    widget_headers = set(os.listdir(argv[2]))
    if "QWidget" not in widget_headers:
        print(f"{argv[2]} holds no Qt Widgets headers", file=sys.stderr)
        return 2
    if argv[1] == "--self-test":
        return self_test(widget_headers)
    messages = check(argv[1], widget_headers)
    for message in messages:
        print(message)
    return 1 if messages else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
