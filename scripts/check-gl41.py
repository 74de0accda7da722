#!/usr/bin/env python3
"""Fails when C++ sources call OpenGL functions newer than 4.1 core.

Reads glcorearb.h to learn which block declares each gl* function
(GL_VERSION_x_y or an extension), then lists every gl* name used in code
(comments and string literals, where GLSL lives, are skipped). Allowed: names
declared in GL_VERSION_1_0 .. GL_VERSION_4_1. Everything else is printed with
file and line, and the exit status is 1.
"""

import argparse
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_DIRS = ["ffgl", "engine", "plugin", "shaders"]
SOURCE_EXTENSIONS = (".h", ".hpp", ".hh", ".inl", ".c", ".cc", ".cpp", ".cxx")

DECLARATION = re.compile(r"^GLAPI\b.*?\bAPIENTRY\s+(gl\w+)\s*\(")
VERSION_BLOCK = re.compile(r"^GL_VERSION_(\d+)_(\d+)$")
GL_NAME = re.compile(r"\bgl[A-Z]\w*")


def read_header(path):
    """Maps each function name to the set of blocks declaring it."""
    blocks = {}
    stack = []
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.strip()
            if line.startswith("#if"):
                m = re.match(r"#ifndef\s+(\w+)", line)
                stack.append(m.group(1) if m else None)
                continue
            if line.startswith("#endif"):
                if stack:
                    stack.pop()
                continue
            m = DECLARATION.match(line)
            if m:
                # The outermost named guard is the version or extension block.
                owner = next((s for s in stack if s and (s.startswith("GL_") and s != "GL_GLEXT_PROTOTYPES")), None)
                blocks.setdefault(m.group(1), set()).add(owner)
    return blocks


def allowed_in_41(owners):
    for owner in owners:
        m = VERSION_BLOCK.match(owner or "")
        if m and (int(m.group(1)), int(m.group(2))) <= (4, 1):
            return True
    return False


def newest_owner(owners):
    versions = sorted(o for o in owners if o and VERSION_BLOCK.match(o))
    if versions:
        return versions[0].replace("GL_VERSION_", "OpenGL ").replace("_", ".")
    return "extension " + ", ".join(sorted(o or "?" for o in owners))


def strip_code(text):
    """Blanks comments and string/char literals, keeping line breaks."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^()\\ ]{0,16})\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = ")" + m.group(1) + '"'
            j = text.find(end, i + m.end())
            j = n if j < 0 else j + len(end)
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(" ")
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def source_files(paths):
    for path in paths:
        if os.path.isfile(path):
            yield path
            continue
        for folder, _, files in os.walk(path):
            for name in sorted(files):
                if name.endswith(SOURCE_EXTENSIONS):
                    yield os.path.join(folder, name)


def main():
    parser = argparse.ArgumentParser(description="List gl* calls newer than OpenGL 4.1 core.")
    parser.add_argument("paths", nargs="*", help="files or folders (default: %s)" % " ".join(DEFAULT_DIRS))
    parser.add_argument("--header", default="/usr/include/GL/glcorearb.h", help="glcorearb.h to read")
    parser.add_argument("--list", action="store_true", help="print every gl* function used")
    args = parser.parse_args()

    if not os.path.isfile(args.header):
        print("check-gl41: no %s (Debian: libgl-dev)" % args.header, file=sys.stderr)
        return 2
    blocks = read_header(args.header)
    if "glTexStorage2D" not in blocks or "glGenFramebuffers" not in blocks:
        print("check-gl41: %s does not look like glcorearb.h" % args.header, file=sys.stderr)
        return 2

    paths = args.paths or [os.path.join(ROOT, d) for d in DEFAULT_DIRS if os.path.isdir(os.path.join(ROOT, d))]
    used = {}
    offenders = []
    for path in source_files(paths):
        with open(path, encoding="utf-8", errors="replace") as f:
            code = strip_code(f.read())
        for number, line in enumerate(code.split("\n"), 1):
            for m in GL_NAME.finditer(line):
                name = m.group(0)
                rest = line[m.end():].lstrip()
                owners = blocks.get(name)
                if owners is None:
                    # Not a core function at all (e.g. glBegin); only calls count,
                    # so our own identifiers that happen to start with gl pass.
                    if rest.startswith("("):
                        offenders.append((path, number, name, "not in the OpenGL core profile"))
                    continue
                used.setdefault(name, []).append((path, number))
                if not allowed_in_41(owners):
                    offenders.append((path, number, name, "needs " + newest_owner(owners)))

    if args.list:
        for name in sorted(used):
            print(name)
    for path, number, name, why in offenders:
        print("%s:%d: %s %s" % (os.path.relpath(path, ROOT), number, name, why))
    if offenders:
        print("check-gl41: %d call(s) beyond OpenGL 4.1 core" % len(offenders), file=sys.stderr)
        return 1
    print("check-gl41: %d gl* functions used, all within OpenGL 4.1 core" % len(used))
    return 0


if __name__ == "__main__":
    sys.exit(main())
