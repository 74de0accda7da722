#!/usr/bin/python3
"""Checks a macOS plug-in bundle without a Mac: what macOS and a host need
before they load it. Prints one line per failure and exits 1 on any.

  check-macos-bundle.py BUNDLE --libsystem libSystem.11.tbd \
      --tree arm64=BUILD/arm64 --tree x86_64=BUILD/x86_64 [--version 1.0.0]

Each slice's build tree gives its link line and the map ld64.lld wrote: the
functions whose unwind records in the input objects name an LSDA, and where
the link put those it kept. Each of them must have its LSDA entry in the
slice's __unwind_info, or the first exception thrown through it would end in
std::terminate."""

import argparse
import bisect
import os
import plistlib
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import link_inputs  # noqa: E402
import macho  # noqa: E402

ARCHES = ("arm64", "x86_64")
MIN_OS = (11 << 16)  # 11.0.0
LIBSYSTEM = "/usr/lib/libSystem.B.dylib"
OPENGL = "/System/Library/Frameworks/OpenGL.framework/Versions/A/OpenGL"
EXPORTS = {"_plugMain", "_SetLogCallback"}
EXECUTABLE = "Zel_Snow_FREE"
IDENTIFIER = re.compile(r"^test\.kvqlvideo\.[A-Za-z0-9.-]+$")
OPENGL_TBD = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cmake", "macos", "OpenGL.tbd")
OBJDUMP = "llvm-objdump-14"


def tbd_symbols(path):
    """Every symbol a text stub exports, over all its documents."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    names = set()
    for block in re.findall(r"(?:symbols|weak-symbols|thread-local-symbols):\s*\[([^\]]*)\]", text):
        names.update(n.strip().strip("'\"") for n in block.split(",") if n.strip())
    return names


def check_slice(sl, arch, libsystem, opengl):
    fails = []

    def fail(check, message):
        fails.append((check, "%s: %s" % (arch, message)))

    if sl.filetype != macho.MH_BUNDLE:
        fail("filetype", "file type %d, not MH_BUNDLE" % sl.filetype)
    if [(p, m) for p, m, _ in sl.build_versions] != [(macho.PLATFORM_MACOS, MIN_OS)]:
        fail("build-version", "LC_BUILD_VERSION %s, not one macOS with minos 11.0" % sl.build_versions)
    if sorted(sl.dylibs) != sorted([LIBSYSTEM, OPENGL]):
        fail("dylibs", "loads %s, not exactly libSystem and the OpenGL framework" % sl.dylibs)
    exports = set(sl.exports())
    if exports != EXPORTS:
        fail("exports", "exports %s, not exactly %s" % (sorted(exports), sorted(EXPORTS)))
    check_undefined(sl, libsystem, opengl, fail)
    try:
        bad = macho.bad_pages(sl)
        if bad:
            fail("signature", "%d page hashes wrong (first: page %d)" % (len(bad), bad[0]))
    except macho.MachOError as e:
        fail("signature", str(e))
    stabs = [name for name, ntype, _, _, _ in sl.symbols() if ntype & macho.N_STAB]
    if stabs or any(seg.name == "__DWARF" for seg in sl.segments):
        fail("debug-info", "%d debug-map symbols (first: %s)" % (len(stabs), stabs[:1]))
    return fails


def check_undefined(sl, libsystem, opengl, fail):
    ordinals = {i + 1: name for i, name in enumerate(sl.dylibs)}
    stubs = {LIBSYSTEM: libsystem, OPENGL: opengl}
    for name, ordinal in sorted(sl.undefined_symbols().items()):
        library = ordinals.get(ordinal)
        if library not in stubs:
            fail("undefined", "%s bound to library ordinal %d" % (name, ordinal))
        elif name not in stubs[library]:
            fail("undefined", "%s is not in %s's stub" % (name, os.path.basename(library)))


def unwind_table(path, arch):
    """(entries, lsdas): the function offsets and encodings of __unwind_info,
    and the LSDA offset of each function that has one."""
    out = subprocess.run([OBJDUMP, "--arch=" + arch, "--unwind-info", path], capture_output=True, text=True)
    if out.returncode != 0:
        raise macho.MachOError("llvm-objdump --unwind-info failed: " + out.stderr.strip())
    entries, lsdas = {}, {}
    encodings = {}
    lsda_section = False
    for line in out.stdout.splitlines():
        m = re.match(r"\s*encoding\[(\d+)\]: (0x[0-9a-f]+)", line)
        if m:
            encodings[int(m.group(1))] = int(m.group(2), 16)
        if "LSDA descriptors" in line:
            lsda_section = True
        elif "Second level indices" in line:
            lsda_section = False
        m = re.match(r"\s*\[\d+\]: function offset=(0x[0-9a-f]+), LSDA offset=(0x[0-9a-f]+)", line)
        if m and lsda_section:
            lsdas[int(m.group(1), 16)] = int(m.group(2), 16)
        m = re.match(r"\s*\[\d+\]: function offset=(0x[0-9a-f]+), encoding(?:\[(\d+)\])?=(0x[0-9a-f]+)", line)
        if m:
            entries[int(m.group(1), 16)] = int(m.group(3), 16)
    return entries, lsdas


def check_unwind(binary, sl, arch, tree, link_map):
    """Every function the input objects give an LSDA, and the link kept, has
    its LSDA entry in __unwind_info; every function start has an encoding."""
    try:
        entries, lsdas = unwind_table(binary, arch)
        required, stripped, unresolved = link_inputs.lsda_function_offsets(tree, link_map, sl.image_base())
    except (OSError, subprocess.CalledProcessError, macho.MachOError) as e:
        return [("unwind", "%s: %s" % (arch, e))]
    fails = []
    if not entries:
        fails.append(("unwind", "%s: no __unwind_info entries" % arch))
    if not required:
        fails.append(("unwind", "%s: the input objects name no LSDA of a kept function" % arch))
    if unresolved:
        fails.append(("unwind", "%s: %d functions with an LSDA the link map does not place (first: %s)" %
                      (arch, len(unresolved), unresolved[0])))
    missing = sorted(required - set(lsdas))
    if missing:
        fails.append(("unwind", "%s: %d of %d functions with an LSDA have none in __unwind_info (first at 0x%x)" %
                      (arch, len(missing), len(required), missing[0])))
    starts = sorted(entries)
    uncovered = 0
    for start in sl.function_start_offsets():
        i = bisect.bisect_right(starts, start) - 1
        if i < 0 or entries[starts[i]] == 0:
            uncovered += 1
    if uncovered:
        fails.append(("unwind", "%s: %d functions have no unwind encoding" % (arch, uncovered)))
    return fails


def check_plist(bundle, version):
    path = os.path.join(bundle, "Contents", "Info.plist")
    try:
        with open(path, "rb") as f:
            plist = plistlib.load(f)
    except (OSError, plistlib.InvalidFileException, ValueError) as e:
        return [("plist", "Info.plist does not parse: %s" % e)]
    fails = []
    wanted = {"CFBundleExecutable": EXECUTABLE, "CFBundlePackageType": "BNDL", "LSMinimumSystemVersion": "11.0"}
    for key, value in wanted.items():
        if plist.get(key) != value:
            fails.append(("plist", "%s is %r, not %r" % (key, plist.get(key), value)))
    if not IDENTIFIER.match(str(plist.get("CFBundleIdentifier", ""))):
        fails.append(("plist", "CFBundleIdentifier %r is not ours" % plist.get("CFBundleIdentifier")))
    for key in ("CFBundleShortVersionString", "CFBundleVersion"):
        got = plist.get(key)
        if not isinstance(got, str) or not re.match(r"^\d+\.\d+\.\d+$", got) or (version and got != version):
            fails.append(("plist", "%s is %r, not %s" % (key, got, version or "a version")))
    return fails


def check_bundle(bundle, libsystem_tbd, trees, version=None, maps=None, opengl_tbd=OPENGL_TBD):
    """[(check, message)] of every failure. trees: each slice's build tree;
    maps: a slice's link map where it is not the tree's own."""
    maps = dict(maps or {})
    fails = check_plist(bundle, version)
    binary = os.path.join(bundle, "Contents", "MacOS", EXECUTABLE)
    try:
        with open(binary, "rb") as f:
            data = f.read()
        slices = macho.fat_slices(data)
    except (OSError, macho.MachOError) as e:
        return fails + [("filetype", "%s: %s" % (binary, e))]
    libsystem, opengl = tbd_symbols(libsystem_tbd), tbd_symbols(opengl_tbd)
    archs = sorted(macho.CPU_TYPES.get(c, hex(c)) for c, _, _ in slices)
    if archs != sorted(ARCHES):
        fails.append(("filetype", "slices %s, not arm64 and x86_64" % archs))
    for cputype, offset, size in slices:
        arch = macho.CPU_TYPES.get(cputype)
        if arch not in ARCHES:
            continue
        try:
            sl = macho.Slice(data[offset:offset + size])
        except (macho.MachOError, ValueError, IndexError) as e:
            fails.append(("filetype", "%s: %s" % (arch, e)))
            continue
        fails += check_slice(sl, arch, libsystem, opengl)
        if arch in trees:
            link_map = maps.get(arch, os.path.join(trees[arch], link_inputs.LINK_MAP))
            fails += check_unwind(binary, sl, arch, trees[arch], link_map)
        else:
            fails.append(("unwind", "%s: no build tree given" % arch))
    return fails


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("bundle")
    parser.add_argument("--libsystem", required=True, help="Zig's libSystem.11.tbd")
    parser.add_argument("--tree", action="append", default=[], metavar="ARCH=DIR",
                        help="a slice's build tree: its link line and link map")
    parser.add_argument("--version", help="the version both version strings must carry")
    args = parser.parse_args()
    trees = {}
    for item in args.tree:
        arch, _, path = item.partition("=")
        if arch not in ARCHES or not path:
            parser.error("--tree takes ARCH=DIR with ARCH one of %s" % ", ".join(ARCHES))
        trees[arch] = path
    if not os.path.isdir(args.bundle):
        print("check-macos-bundle: %s is no folder" % args.bundle, file=sys.stderr)
        return 2
    fails = check_bundle(args.bundle, args.libsystem, trees, args.version)
    for check, message in fails:
        print("FAIL %s: %s" % (check, message))
    if fails:
        return 1
    print("check-macos-bundle: %s passes (%s)" % (args.bundle, ", ".join(ARCHES)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
