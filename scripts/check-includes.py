#!/usr/bin/env python3
"""Fails when a source file includes a header across a forbidden direction.

The layers and what each may include of ours (docs/naming.md has the table):
shaders/ only itself; ffgl/ only itself; engine/ shaders/ and ffgl/, never
plugin/; host/ only the binary interface (ffgl/FFGL.h) of ffgl/; tools/ host/,
bench/kit/ and the binary interface, never engine/, plugin/ or shaders/, and a
command's folder only tools/common/ beside itself; bench/kit/ what tools/ may
use, since tools/bench/ links it; bench/ never tools/ or plugin/. Angle-bracket
includes are outside libraries and not checked; tests/ and fuzz/ may use
anything. Offenders are printed with file and line, and the exit status is 1.
"""

import argparse
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE_EXTENSIONS = (".h", ".hpp", ".cpp", ".cc", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
ABI_HEADER = "ffgl/FFGL.h"

# Folder (most specific first) -> the folders it may include from. A folder
# may always include its own files.
RULES = [
    ("tools/common/", ["tools/common/", "host/", ABI_HEADER]),
    ("tools/check/", ["tools/check/", "tools/common/", "host/", ABI_HEADER]),
    ("tools/gallery/", ["tools/gallery/", "tools/common/", "host/", ABI_HEADER]),
    ("tools/", ["tools/", "host/", "bench/kit/", ABI_HEADER]),
    ("bench/kit/", ["bench/kit/", "host/", ABI_HEADER]),
    ("bench/", ["bench/", "host/", "engine/", "shaders/", "ffgl/"]),
    ("host/", ["host/", ABI_HEADER]),
    ("plugin/", ["plugin/", "engine/", "shaders/", "ffgl/"]),
    ("engine/", ["engine/", "shaders/", "ffgl/"]),
    ("shaders/", ["shaders/"]),
    ("ffgl/", ["ffgl/"]),
]
CHECKED = ["ffgl", "shaders", "engine", "plugin", "host", "tools", "bench"]


def rule_for(relative):
    for folder, allowed in RULES:
        if relative.startswith(folder):
            return folder, allowed
    return None, None


def command_folder(relative):
    """tools/<command>/ for a command's file, else None (tools/main.cpp, common)."""
    parts = relative.split("/")
    if len(parts) >= 3 and parts[0] == "tools" and parts[1] != "common":
        return "tools/%s/" % parts[1]
    return None


def allowed(relative, include, permitted):
    if not any(include == p or (p.endswith("/") and include.startswith(p)) for p in permitted):
        return False
    # One command's folder never uses another's: only common/ and its own.
    own = command_folder(relative)
    if own and include.startswith("tools/"):
        return include.startswith(own) or include.startswith("tools/common/")
    return True


def source_files(root):
    for top in CHECKED:
        for folder, subfolders, files in os.walk(os.path.join(root, top)):
            subfolders.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_EXTENSIONS):
                    path = os.path.join(folder, name)
                    yield path, os.path.relpath(path, root).replace(os.sep, "/")


def main():
    parser = argparse.ArgumentParser(description="List includes that cross a forbidden direction.")
    parser.add_argument("--root", default=ROOT, help="tree to check (default: this repository)")
    args = parser.parse_args()

    offenders = []
    count = 0
    for path, relative in source_files(args.root):
        folder, permitted = rule_for(relative)
        if folder is None:
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                include = m.group(1)
                # Only our own headers are named from the root ("engine/...").
                if include.split("/")[0] not in CHECKED:
                    continue
                count += 1
                if not allowed(relative, include, permitted):
                    offenders.append((relative, number, command_folder(relative) or folder, include))

    for relative, number, folder, include in offenders:
        print("%s:%d: %s may not include %s" % (relative, number, folder, include))
    sys.stdout.flush()
    if offenders:
        print("check-includes: %d include(s) against the layers' direction" % len(offenders), file=sys.stderr)
        return 1
    print("check-includes: %d includes of ours, all in the layers' direction" % count)
    return 0


if __name__ == "__main__":
    sys.exit(main())
