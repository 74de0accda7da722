"""Reading Mach-O files: universal (fat) files, the 64-bit slices inside them,
their load commands, symbols, export trie, bind opcodes and code signature.
Shared by scripts/check-macos-bundle.py and the emulator in tests/macos."""

import hashlib
import struct

FAT_MAGIC = 0xCAFEBABE
MH_MAGIC_64 = 0xFEEDFACF
MH_BUNDLE = 8
CPU_TYPES = {0x01000007: "x86_64", 0x0100000C: "arm64"}

LC_SEGMENT_64 = 0x19
LC_SYMTAB = 0x2
LC_DYSYMTAB = 0xB
LC_LOAD_DYLIB = 0xC
LC_LOAD_WEAK_DYLIB = 0x80000018
LC_REEXPORT_DYLIB = 0x8000001F
LC_LAZY_LOAD_DYLIB = 0x20
LC_LOAD_UPWARD_DYLIB = 0x80000023
LC_DYLD_INFO_ONLY = 0x80000022
LC_DYLD_INFO = 0x22
LC_DYLD_EXPORTS_TRIE = 0x80000033
LC_DYLD_CHAINED_FIXUPS = 0x80000034
LC_CODE_SIGNATURE = 0x1D
LC_FUNCTION_STARTS = 0x26
LC_BUILD_VERSION = 0x32
DYLIB_COMMANDS = (LC_LOAD_DYLIB, LC_LOAD_WEAK_DYLIB, LC_REEXPORT_DYLIB, LC_LAZY_LOAD_DYLIB, LC_LOAD_UPWARD_DYLIB)

N_STAB = 0xE0
N_TYPE = 0x0E
N_EXT = 0x01
N_UNDF = 0x0

PLATFORM_MACOS = 1


class MachOError(Exception):
    pass


def uleb(data, pos):
    result = shift = 0
    while True:
        if pos >= len(data):
            raise MachOError("truncated ULEB128")
        byte = data[pos]
        pos += 1
        result |= (byte & 0x7F) << shift
        shift += 7
        if byte < 0x80:
            return result, pos


def sleb(data, pos):
    result = shift = 0
    while True:
        if pos >= len(data):
            raise MachOError("truncated SLEB128")
        byte = data[pos]
        pos += 1
        result |= (byte & 0x7F) << shift
        shift += 7
        if byte < 0x80:
            if byte & 0x40:
                result -= 1 << shift
            return result, pos


def cstring(data, pos):
    end = data.index(b"\0", pos)
    return data[pos:end].decode("utf-8", "replace"), end + 1


def fat_slices(data):
    """(cputype, offset, size) of every slice; one slice for a thin file."""
    if len(data) < 8:
        raise MachOError("file too short")
    if struct.unpack_from(">I", data, 0)[0] == FAT_MAGIC:
        count = struct.unpack_from(">I", data, 4)[0]
        slices = []
        for i in range(count):
            cputype, _, offset, size, _ = struct.unpack_from(">iiIII", data, 8 + 20 * i)
            if offset + size > len(data):
                raise MachOError("slice %d runs past the end of the file" % i)
            slices.append((cputype & 0xFFFFFFFF, offset, size))
        return slices
    cputype = struct.unpack_from("<I", data, 4)[0]
    return [(cputype, 0, len(data))]


class Section:
    def __init__(self, segname, sectname, addr, size, offset, flags):
        self.segname, self.sectname = segname, sectname
        self.addr, self.size, self.offset, self.flags = addr, size, offset, flags


class Segment:
    def __init__(self, name, vmaddr, vmsize, fileoff, filesize, prot):
        self.name, self.vmaddr, self.vmsize = name, vmaddr, vmsize
        self.fileoff, self.filesize, self.prot = fileoff, filesize, prot
        self.sections = []


class Slice:
    """One 64-bit little-endian Mach-O image; offsets are the slice's own."""

    def __init__(self, data):
        self.data = data
        if len(data) < 32 or struct.unpack_from("<I", data, 0)[0] != MH_MAGIC_64:
            raise MachOError("not a 64-bit Mach-O image")
        (_, self.cputype, _, self.filetype, ncmds, sizeofcmds, self.flags, _) = struct.unpack_from("<8I", data, 0)
        self.arch = CPU_TYPES.get(self.cputype, "cpu 0x%x" % self.cputype)
        self.commands = []  # (cmd, offset of the command)
        self.segments = []
        self.dylibs = []
        self.build_versions = []  # (platform, minos, sdk)
        self.symtab = None
        self.dyld_info = None
        self.exports_trie = None
        self.chained_fixups = None
        self.code_signature = None
        self.function_starts = None
        pos = 32
        for _ in range(ncmds):
            if pos + 8 > 32 + sizeofcmds or pos + 8 > len(data):
                raise MachOError("load commands run past their size")
            cmd, size = struct.unpack_from("<II", data, pos)
            if size < 8:
                raise MachOError("load command of size %d" % size)
            self.commands.append((cmd, pos))
            self._command(cmd, pos)
            pos += size

    def _command(self, cmd, pos):
        data = self.data
        if cmd == LC_SEGMENT_64:
            name = data[pos + 8:pos + 24].rstrip(b"\0").decode()
            vmaddr, vmsize, fileoff, filesize, _, prot, nsects, _ = struct.unpack_from("<4Q4I", data, pos + 24)
            seg = Segment(name, vmaddr, vmsize, fileoff, filesize, prot)
            for i in range(nsects):
                s = pos + 72 + 80 * i
                sect = data[s:s + 16].rstrip(b"\0").decode()
                segname = data[s + 16:s + 32].rstrip(b"\0").decode()
                addr, size, offset, _, reloff, nreloc, flags = struct.unpack_from("<QQIIIII", data, s + 32)
                section = Section(segname, sect, addr, size, offset, flags)
                section.reloff, section.nreloc = reloff, nreloc
                seg.sections.append(section)
            self.segments.append(seg)
        elif cmd in DYLIB_COMMANDS:
            name_off = struct.unpack_from("<I", data, pos + 8)[0]
            self.dylibs.append(cstring(data, pos + name_off)[0])
        elif cmd == LC_SYMTAB:
            self.symtab = struct.unpack_from("<4I", data, pos + 8)
        elif cmd in (LC_DYLD_INFO_ONLY, LC_DYLD_INFO):
            self.dyld_info = struct.unpack_from("<10I", data, pos + 8)
        elif cmd == LC_DYLD_EXPORTS_TRIE:
            self.exports_trie = struct.unpack_from("<II", data, pos + 8)
        elif cmd == LC_DYLD_CHAINED_FIXUPS:
            self.chained_fixups = struct.unpack_from("<II", data, pos + 8)
        elif cmd == LC_CODE_SIGNATURE:
            self.code_signature = struct.unpack_from("<II", data, pos + 8)
        elif cmd == LC_FUNCTION_STARTS:
            self.function_starts = struct.unpack_from("<II", data, pos + 8)
        elif cmd == LC_BUILD_VERSION:
            self.build_versions.append(struct.unpack_from("<III", data, pos + 8))

    def section(self, segname, sectname):
        for seg in self.segments:
            for sect in seg.sections:
                if sect.segname == segname and sect.sectname == sectname:
                    return sect
        return None

    def all_sections(self):
        return [sect for seg in self.segments for sect in seg.sections]

    def relocations(self, sect):
        """(address, symbol index or section number, extern, type) of a
        section's relocation entries (an object file's)."""
        out = []
        for i in range(sect.nreloc):
            address, info = struct.unpack_from("<iI", self.data, sect.reloff + 8 * i)
            out.append((address, info & 0xFFFFFF, bool(info >> 27 & 1), info >> 28))
        return out

    def image_base(self):
        for seg in self.segments:
            if seg.name == "__TEXT":
                return seg.vmaddr
        return 0

    def symbols(self):
        """(name, n_type, n_sect, n_desc, n_value) of every symbol table entry."""
        if not self.symtab:
            return []
        symoff, nsyms, stroff, strsize = self.symtab
        out = []
        for i in range(nsyms):
            strx, ntype, nsect, ndesc, value = struct.unpack_from("<IBBHQ", self.data, symoff + 16 * i)
            name = cstring(self.data, stroff + strx)[0] if strx < strsize else ""
            out.append((name, ntype, nsect, ndesc, value))
        return out

    def undefined_symbols(self):
        """{name: library ordinal} of the external undefined symbols."""
        return {
            name: (desc >> 8) & 0xFF
            for name, ntype, _, desc, _ in self.symbols()
            if not ntype & N_STAB and (ntype & N_TYPE) == N_UNDF and ntype & N_EXT
        }

    def exports(self):
        """{name: image offset} from the export trie."""
        if self.exports_trie:
            off, size = self.exports_trie
        elif self.dyld_info:
            off, size = self.dyld_info[8], self.dyld_info[9]
        else:
            return {}
        trie = self.data[off:off + size]
        found = {}
        if not trie:
            return found

        def walk(pos, prefix, depth):
            if depth > 64:
                raise MachOError("export trie nested too deep")
            info_size, p = uleb(trie, pos)
            if info_size:
                flags, q = uleb(trie, p)
                address, _ = uleb(trie, q)
                found[prefix] = address if not flags & 0x8 else None
            p += info_size
            count = trie[p]
            p += 1
            for _ in range(count):
                label, p = cstring(trie, p)
                child, p = uleb(trie, p)
                walk(child, prefix + label, depth + 1)

        walk(0, "", 0)
        return found

    def function_start_offsets(self):
        if not self.function_starts:
            return []
        off, size = self.function_starts
        data = self.data[off:off + size]
        pos, address, out = 0, self.image_base(), []
        while pos < len(data):
            delta, pos = uleb(data, pos)
            if delta == 0:
                break
            address += delta
            out.append(address - self.image_base())
        return out


# Code signature blobs are big-endian.
CSMAGIC_EMBEDDED_SIGNATURE = 0xFADE0CC0
CSMAGIC_CODEDIRECTORY = 0xFADE0C02
CS_HASHES = {1: ("sha1", 20), 2: ("sha256", 32)}


def code_directories(slice_):
    """Every CodeDirectory of the embedded signature, as dicts."""
    if not slice_.code_signature:
        raise MachOError("no LC_CODE_SIGNATURE")
    off, size = slice_.code_signature
    blob = slice_.data[off:off + size]
    if len(blob) < 12 or struct.unpack_from(">I", blob, 0)[0] != CSMAGIC_EMBEDDED_SIGNATURE:
        raise MachOError("the signature is no embedded-signature blob")
    count = struct.unpack_from(">I", blob, 8)[0]
    out = []
    for i in range(count):
        _, boff = struct.unpack_from(">II", blob, 12 + 8 * i)
        if struct.unpack_from(">I", blob, boff)[0] != CSMAGIC_CODEDIRECTORY:
            continue
        fields = struct.unpack_from(">IIIIIIIIIBBBB", blob, boff)
        (_, _, version, flags, hash_off, ident_off, n_special, n_code, code_limit, hash_size, hash_type, _,
         page_log) = fields
        out.append({
            "offset": off + boff, "version": version, "flags": flags, "hash_offset": off + boff + hash_off,
            "ident": cstring(blob, boff + ident_off)[0], "n_special": n_special, "n_code": n_code,
            "code_limit": code_limit, "hash_size": hash_size, "hash_type": hash_type,
            "page_size": 1 << page_log if page_log else 0,
        })
    if not out:
        raise MachOError("the signature holds no CodeDirectory")
    return out


def page_hashes(data, cd):
    """The hash of every code page as the directory lays them out."""
    name, size = CS_HASHES[cd["hash_type"]]
    page = cd["page_size"]
    limit = cd["code_limit"]
    return [hashlib.new(name, data[i * page:min((i + 1) * page, limit)]).digest()[:size]
            for i in range(cd["n_code"])]


def bad_pages(slice_):
    """Indices of the pages whose stored hash differs from the page's hash."""
    bad = []
    for cd in code_directories(slice_):
        if cd["hash_type"] not in CS_HASHES or cd["hash_size"] != CS_HASHES[cd["hash_type"]][1]:
            raise MachOError("unknown hash type %d" % cd["hash_type"])
        if cd["code_limit"] > slice_.code_signature[0] or cd["page_size"] == 0:
            raise MachOError("the code limit or page size is wrong")
        expected = (cd["code_limit"] + cd["page_size"] - 1) // cd["page_size"]
        if cd["n_code"] != expected:
            raise MachOError("%d page hashes for %d pages" % (cd["n_code"], expected))
        for i, digest in enumerate(page_hashes(slice_.data, cd)):
            stored = slice_.data[cd["hash_offset"] + i * cd["hash_size"]:cd["hash_offset"] + (i + 1) * cd["hash_size"]]
            if stored != digest:
                bad.append(i)
    return bad


def rehash_pages(data, slice_offset):
    """Rewrites the page hashes of the slice at slice_offset in bytearray data
    (crafted test bundles that must fail one check only)."""
    sl = Slice(bytes(data[slice_offset:]))
    for cd in code_directories(sl):
        image = bytes(data[slice_offset:slice_offset + cd["code_limit"]])
        for i, digest in enumerate(page_hashes(image, cd)):
            at = slice_offset + cd["hash_offset"] + i * cd["hash_size"]
            data[at:at + cd["hash_size"]] = digest


def archive_members(data):
    """{member name: bytes} of an ar archive, GNU or BSD style."""
    if not data.startswith(b"!<arch>\n"):
        raise MachOError("not an ar archive")
    pos, members, long_names = 8, {}, b""
    while pos + 60 <= len(data):
        header = data[pos:pos + 60]
        name = header[:16].decode("utf-8", "replace").rstrip()
        size = int(header[48:58].decode().strip())
        body = data[pos + 60:pos + 60 + size]
        if name.startswith("#1/"):
            length = int(name[3:])
            name, body = body[:length].rstrip(b"\0").decode(), body[length:]
        elif name == "//":
            long_names = body
            name = None
        elif name.startswith("/") and name[1:].isdigit():
            start = int(name[1:])
            name = long_names[start:long_names.index(b"\n", start)].decode().rstrip("/")
        elif name in ("/", "__.SYMDEF", "__.SYMDEF SORTED") or name.startswith("__.SYMDEF"):
            name = None
        else:
            name = name.rstrip("/")
        if name:
            members[name] = body
        pos += 60 + size + (size & 1)
    return members
