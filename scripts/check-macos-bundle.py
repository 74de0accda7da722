#!/usr/bin/python3
"""Checks a macOS plug-in bundle without a Mac: what macOS and a host need
before they load it. Prints one line per failure and exits 1 on any.

  check-macos-bundle.py BUNDLE --libsystem libSystem.11.tbd \\
      --map arm64=LINK.map --map x86_64=LINK.map [--version 1.0.0]

The link maps are the ones ld64.lld wrote for each slice (-map): they say
which input LSDAs survived into the slice, each of which must have its entry
in the slice's __unwind_info, or the first exception thrown there would end
in std::terminate."""

import argparse
import bisect
import os
import plistlib
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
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


def map_lsdas(path):
    """(kept, stripped): the addresses of the input LSDAs the link kept, and
    how many it dead-stripped, from its map."""
    kept, stripped, dead = set(), 0, False
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            if line.startswith("# Dead Stripped Symbols"):
                dead = True
            fields = line.rstrip("\n").split("\t")
            if len(fields) < 3 or "GCC_except_table" not in fields[-1]:
                continue
            if dead:
                stripped += 1
            else:
                kept.add(int(fields[0], 16))
    return kept, stripped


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


def check_unwind(binary, sl, arch, link_map):
    """Every function the link kept an LSDA for has it in __unwind_info; every
    function start is covered by an entry with an encoding."""
    fails = []
    try:
        entries, lsdas = unwind_table(binary, arch)
    except macho.MachOError as e:
        return [("unwind", "%s: %s" % (arch, e))]
    if not entries:
        return [("unwind", "%s: no __unwind_info entries" % arch)]
    base = sl.image_base()
    kept, stripped = map_lsdas(link_map)
    kept = {address - base for address in kept}
    missing = sorted(kept - set(lsdas.values()))
    # A linker that cannot read the inputs' unwind records drops their LSDAs
    # with them: then the inputs had LSDAs and the output keeps none.
    if not kept or not lsdas:
        fails.append(("unwind", "%s: the inputs carry %d LSDAs, the link kept %d, __unwind_info names %d" %
                      (arch, len(kept) + stripped, len(kept), len(lsdas))))
    if missing:
        fails.append(("unwind", "%s: %d of %d LSDAs have no unwind entry (first at 0x%x)" %
                      (arch, len(missing), len(kept), missing[0])))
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


def check_bundle(bundle, libsystem_tbd, maps, version=None, opengl_tbd=OPENGL_TBD):
    """[(check, message)] of every failure."""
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
        if arch in maps:
            fails += check_unwind(binary, sl, arch, maps[arch])
        else:
            fails.append(("unwind", "%s: no link map given" % arch))
    return fails


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("bundle")
    parser.add_argument("--libsystem", required=True, help="Zig's libSystem.11.tbd")
    parser.add_argument("--map", action="append", default=[], metavar="ARCH=FILE", help="a slice's link map")
    parser.add_argument("--version", help="the version both version strings must carry")
    args = parser.parse_args()
    maps = {}
    for item in args.map:
        arch, _, path = item.partition("=")
        if arch not in ARCHES or not path:
            parser.error("--map takes ARCH=FILE with ARCH one of %s" % ", ".join(ARCHES))
        maps[arch] = path
    if not os.path.isdir(args.bundle):
        print("check-macos-bundle: %s is no folder" % args.bundle, file=sys.stderr)
        return 2
    fails = check_bundle(args.bundle, args.libsystem, maps, args.version)
    for check, message in fails:
        print("FAIL %s: %s" % (check, message))
    if fails:
        return 1
    print("check-macos-bundle: %s passes (%s)" % (args.bundle, ", ".join(ARCHES)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
