"""What a macOS slice was linked from: the input objects of one build tree's
link line, the functions in them that carry an LSDA (their unwind records
name one), and where the link map says each of those functions went.
Used by scripts/check-macos-bundle.py to hold every such function that
survived the link to an LSDA entry in the slice's __unwind_info."""

import os
import shlex
import struct
import subprocess

import macho

SLICE = os.path.join("plugin", "Zel_Snow_FREE.bundle", "Contents", "MacOS", "Zel_Snow_FREE")
LINK_MAP = os.path.join("plugin", "CMakeFiles", "Zel_Snow_FREE.dir", "link.map")
RELOC_UNSIGNED = 0
# Where an FDE's LSDA pointer sits after its pc-begin: pc-begin and range
# (8 bytes each) and the one-byte augmentation length.
FDE_LSDA_AFTER_PC = 17


def link_line(tree):
    """The tree's link command for the slice, as ninja runs it."""
    out = subprocess.run(["ninja", "-C", tree, "-t", "commands", SLICE], capture_output=True, text=True, check=True)
    line = out.stdout.strip().splitlines()[-1]
    return shlex.split(line.removeprefix(": && ").removesuffix(" && :"))


def input_files(tree):
    """{name as the link map gives it: object bytes}: plain objects by their
    path in the tree, archive members by member name (first archive wins)."""
    files = {}
    for arg in link_line(tree):
        path = arg if os.path.isabs(arg) else os.path.join(tree, arg)
        if arg.endswith(".o") and os.path.isfile(path):
            with open(path, "rb") as f:
                files[arg] = f.read()
        elif arg.endswith(".a") and os.path.isfile(path):
            with open(path, "rb") as f:
                for name, body in macho.archive_members(f.read()).items():
                    files.setdefault(name, body)
    return files


def read_map(path):
    """(files, live, dead): the map's input names by index, and for each
    index the live symbols' addresses and the dead-stripped symbols' names."""
    files, live, dead = {}, {}, {}
    part = None
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("# "):
                parts = {"# Object files:": "files", "# Symbols:": "live", "# Dead Stripped Symbols:": "dead",
                         "# Sections:": None}
                part = parts.get(line, part)
                continue
            if part == "files" and line.startswith("["):
                index, _, name = line[1:].partition("]")
                files[int(index)] = name.strip()
            elif part in ("live", "dead"):
                # Address, size (not in every lld's maps), [file] name.
                fields = line.split("\t")
                tag = next((f for f in fields[1:] if f.startswith("[")), None)
                if tag is None:
                    continue
                index, _, name = tag[1:].partition("]")
                if part == "live":
                    live.setdefault(int(index), {})[name.strip()] = int(fields[0], 16)
                else:
                    dead.setdefault(int(index), set()).add(name.strip())
    return files, live, dead


def lsda_functions(data):
    """Names of the functions of one object whose unwind records (an FDE in
    __eh_frame or an entry in __compact_unwind) name an LSDA."""
    sl = macho.Slice(data)
    symbols = sl.symbols()
    sections = sl.all_sections()

    def named_at(sect_number, address):
        return [name for name, ntype, nsect, _, value in symbols
                if not ntype & macho.N_STAB and nsect == sect_number and value == address and name]

    def is_lsda(index, extern):
        if extern:
            return symbols[index][0].startswith("GCC_except_table")
        return 0 < index <= len(sections) and sections[index - 1].sectname == "__gcc_except_tab"

    def target(sect, address, index, extern, subtracted):
        """The function a pc-begin or function field points at, by name."""
        content = struct.unpack_from("<q", sl.data, sect.offset + address)[0]
        if not extern:
            number = next((i + 1 for i, s in enumerate(sections) if s.addr <= content < s.addr + s.size), 0)
            return named_at(number, content)
        name, _, nsect, _, value = symbols[index]
        addend = content
        if subtracted is not None:
            # minuend - subtrahend + content = target - field: solve for the addend.
            addend = content - symbols[subtracted][4] + sect.addr + address
        return [name] if addend == 0 or nsect == 0 else named_at(nsect, value + addend)

    found = set()
    for sect in sections:
        if sect.sectname not in ("__eh_frame", "__compact_unwind"):
            continue
        unsigned, subtractors = {}, {}
        for address, index, extern, kind in sl.relocations(sect):
            if kind == RELOC_UNSIGNED:
                unsigned[address] = (index, extern)
            else:
                subtractors[address] = index
        for address, (index, extern) in unsigned.items():
            if not is_lsda(index, extern):
                continue
            at = address - FDE_LSDA_AFTER_PC if sect.sectname == "__eh_frame" else address - 24
            if at not in unsigned:
                found.add(("?", sect.sectname, address))
                continue
            names = target(sect, at, *unsigned[at], subtractors.get(at))
            found.add(tuple(names) if names else ("?", sect.sectname, address))
    return found


def lsda_function_offsets(tree, link_map, image_base):
    """(offsets, stripped, unresolved): the image offsets of the live
    functions the inputs give an LSDA, how many such functions the link
    dead-stripped, and those the inputs or the map could not place."""
    inputs = input_files(tree)
    files, live, dead = read_map(link_map)
    # An inline function defined in many objects is kept from one of them.
    anywhere = {}
    for symbols in live.values():
        for n, address in symbols.items():
            anywhere.setdefault(n, address)
    offsets, stripped, unresolved = set(), 0, []
    for index, name in files.items():
        data = inputs.get(name)
        if data is None or not data.startswith(struct.pack("<I", macho.MH_MAGIC_64)):
            continue
        for names in lsda_functions(data):
            placed = [live[index][n] for n in names if n in live.get(index, {})]
            placed = placed or [anywhere[n] for n in names if n in anywhere]
            if placed:
                offsets.add(placed[0] - image_base)
            elif any(n in dead.get(index, set()) for n in names):
                stripped += 1
            else:
                unresolved.append((name, names))
    return offsets, stripped, unresolved
