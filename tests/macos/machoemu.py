"""Runs one slice of a macOS plug-in bundle in Unicorn on this machine.

The loader maps the segments, applies the rebase and bind opcodes, binds the
lazy pointers at once and runs __mod_init_func. Every libSystem import is
answered by a Python stand-in; the text and number conversions (printf's
family, strtof, powf) call this machine's glibc, so their bytes are the ones
the Linux module produces. GL functions, linked directly or found by GLEW
through dlopen and dlsym on the OpenGL framework, go to a stand-in GL object
(gl_standin.py) that records each call."""

import ctypes
import ctypes.util
import math
import os
import re
import struct
import sys

import unicorn
from unicorn import arm64_const as A
from unicorn import x86_const as X

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import macho  # noqa: E402

IMAGE_BASE = 0x10000000
STUB_BASE = 0x60000000
STUB_SIZE = 0x100000
DATA_BASE = 0x61000000
DATA_SIZE = 0x100000
HEAP_BASE = 0x40000000
HEAP_SIZE = 0x10000000
STACK_BASE = 0x70000000
STACK_SIZE = 0x800000
OPENGL_PATH = "/System/Library/Frameworks/OpenGL.framework/Versions/Current/OpenGL"
OPENGL_HANDLE = 0x0CAFE000
STDOUT, STDERR = 0x7E570001, 0x7E570002

libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
libm = ctypes.CDLL(ctypes.util.find_library("m"))
libm.powf.restype = ctypes.c_float
libm.powf.argtypes = [ctypes.c_float, ctypes.c_float]
libc.strtof.restype = ctypes.c_float
libc.strtof.argtypes = [ctypes.c_char_p, ctypes.POINTER(ctypes.c_char_p)]


class EmulationError(Exception):
    pass


class Double(float):
    """A stand-in's result returned as a double (a plain float is a float)."""


def page_up(n):
    return (n + 0xFFF) & ~0xFFF


class Arch:
    """What differs between the two slices: registers and calling rules."""

    def __init__(self, name):
        self.name = name
        if name == "arm64":
            self.uc_arch, self.uc_mode = unicorn.UC_ARCH_ARM64, unicorn.UC_MODE_ARM
            self.int_regs = [getattr(A, "UC_ARM64_REG_X%d" % i) for i in range(8)]
            self.float_regs = [getattr(A, "UC_ARM64_REG_D%d" % i) for i in range(8)]
            self.sp, self.pc, self.ret = A.UC_ARM64_REG_SP, A.UC_ARM64_REG_PC, A.UC_ARM64_REG_X0
            self.ret_float = A.UC_ARM64_REG_D0
            self.ret_insn = struct.pack("<I", 0xD65F03C0)
            # stp x29, x30, [sp, #-16]!; blr x16; mov x0, #0; ldp x29, x30, [sp], #16; ret
            self.trampoline = struct.pack("<5I", 0xA9BF7BFD, 0xD63F0200, 0xD2800000, 0xA8C17BFD, 0xD65F03C0)
            self.trampoline_target = A.UC_ARM64_REG_X16
        else:
            self.uc_arch, self.uc_mode = unicorn.UC_ARCH_X86, unicorn.UC_MODE_64
            self.int_regs = [X.UC_X86_REG_RDI, X.UC_X86_REG_RSI, X.UC_X86_REG_RDX, X.UC_X86_REG_RCX,
                             X.UC_X86_REG_R8, X.UC_X86_REG_R9]
            self.float_regs = [getattr(X, "UC_X86_REG_XMM%d" % i) for i in range(8)]
            self.sp, self.pc, self.ret = X.UC_X86_REG_RSP, X.UC_X86_REG_RIP, X.UC_X86_REG_RAX
            self.ret_float = X.UC_X86_REG_XMM0
            self.ret_insn = b"\xC3"
            # push rbp; call r11; xor eax, eax; pop rbp; ret
            self.trampoline = b"\x55\x41\xFF\xD3\x31\xC0\x5D\xC3"
            self.trampoline_target = X.UC_X86_REG_R11


class Args:
    """The arguments of one call in order: the named ones in registers, the
    variadic ones where this architecture puts them."""

    def __init__(self, emu, named_ints=0, named_floats=0, variadic_from=None):
        self.emu, self.arch = emu, emu.arch
        self.gp, self.fp = named_ints, named_floats
        self.stack = emu.uc.reg_read(self.arch.sp) + (8 if self.arch.name == "x86_64" else 0)
        # Apple's arm64 passes every variadic argument on the stack.
        self.variadic_on_stack = self.arch.name == "arm64" and variadic_from is not None

    def int(self, i):
        regs = self.arch.int_regs
        if i < len(regs):
            return self.emu.uc.reg_read(regs[i])
        # Named arguments past the registers: 8-byte slots on x86_64; on arm64
        # Apple packs them by size, which for the one GL call that gets here
        # (glTexImage2D's pixel pointer, the first on the stack) is a slot too.
        return self.emu.u64(self.stack + 8 * (i - len(regs)))

    def float64(self, i):
        raw = self.emu.uc.reg_read(self.arch.float_regs[i]) & 0xFFFFFFFFFFFFFFFF
        return struct.unpack("<d", struct.pack("<Q", raw))[0]

    def float32(self, i):
        raw = self.emu.uc.reg_read(self.arch.float_regs[i]) & 0xFFFFFFFF
        return struct.unpack("<f", struct.pack("<I", raw))[0]

    def next_int(self):
        if not self.variadic_on_stack and self.gp < len(self.arch.int_regs):
            self.gp += 1
            return self.int(self.gp - 1)
        return self._stack_slot()

    def next_double_bits(self):
        if not self.variadic_on_stack and self.fp < 8:
            self.fp += 1
            return self.emu.uc.reg_read(self.arch.float_regs[self.fp - 1]) & 0xFFFFFFFFFFFFFFFF
        return self._stack_slot()

    def _stack_slot(self):
        value = self.emu.u64(self.stack)
        self.stack += 8
        return value


class VaList:
    """A va_list handed to vfprintf: a plain pointer on arm64, SysV's record
    of register save area and overflow area on x86_64."""

    def __init__(self, emu, address):
        self.emu = emu
        if emu.arch.name == "arm64":
            self.overflow, self.record = address, None
        else:
            self.record = address
            self.gp_offset, self.fp_offset = struct.unpack("<II", emu.read(address, 8))
            self.overflow, self.save = struct.unpack("<QQ", emu.read(address + 8, 16))

    def next_int(self):
        if self.record is not None and self.gp_offset < 48:
            self.gp_offset += 8
            return self.emu.u64(self.save + self.gp_offset - 8)
        return self._overflow()

    def next_double_bits(self):
        if self.record is not None and self.fp_offset < 176:
            self.fp_offset += 16
            return self.emu.u64(self.save + self.fp_offset - 16)
        return self._overflow()

    def _overflow(self):
        value = self.emu.u64(self.overflow)
        self.overflow += 8
        return value


FORMAT = re.compile(rb"%([-+ #0]*)(\*|\d+)?(?:\.(\*|\d*))?(hh|h|ll|l|j|z|t|L)?([diouxXcspfFeEgGaA%n])")


def format_text(emu, fmt, args):
    """printf's formatting of fmt over args, each conversion done by glibc."""
    out = bytearray()
    pos = 0
    for m in FORMAT.finditer(fmt):
        out += fmt[pos:m.start()]
        pos = m.end()
        flags, width, prec, length, conv = m.groups()
        if conv == b"%":
            out += b"%"
            continue
        directive = b"%" + flags
        if width == b"*":
            directive += b"%d" % ctypes.c_int32(args.next_int() & 0xFFFFFFFF).value
        elif width:
            directive += width
        if prec is not None:
            directive += b"." + (b"%d" % ctypes.c_int32(args.next_int() & 0xFFFFFFFF).value if prec == b"*" else prec)
        if conv in b"fFeEgGaA":
            bits = args.next_double_bits()
            value = struct.unpack("<d", struct.pack("<Q", bits))[0]
            out += glibc_format(directive + conv, ctypes.c_double(value))
        elif conv == b"s":
            out += glibc_format(directive + b"s", ctypes.c_char_p(emu.cstring(args.next_int())))
        elif conv == b"c":
            out += glibc_format(directive + b"c", ctypes.c_int(args.next_int() & 0xFF))
        elif conv == b"p":
            out += glibc_format(directive + b"p", ctypes.c_void_p(args.next_int()))
        elif conv == b"n":
            raise EmulationError("%n in a format")
        else:
            raw = args.next_int()
            if length in (None, b"h", b"hh"):
                raw &= 0xFFFFFFFF
                if conv in b"di" and raw & 0x80000000:
                    raw -= 1 << 32
            elif conv in b"di" and raw & (1 << 63):
                raw -= 1 << 64
            if length == b"h":
                raw = ctypes.c_int16(raw).value if conv in b"di" else raw & 0xFFFF
            elif length == b"hh":
                raw = ctypes.c_int8(raw).value if conv in b"di" else raw & 0xFF
            value = ctypes.c_longlong(raw) if conv in b"di" else ctypes.c_ulonglong(raw & 0xFFFFFFFFFFFFFFFF)
            out += glibc_format(directive + b"ll" + conv, value)
    out += fmt[pos:]
    return bytes(out)


def glibc_format(directive, value):
    size = libc.snprintf(None, 0, directive, value)
    buf = ctypes.create_string_buffer(size + 1)
    libc.snprintf(buf, size + 1, directive, value)
    return buf.raw[:size]


class Emulator:
    def __init__(self, slice_data, arch, gl):
        self.arch = Arch(arch)
        self.gl = gl
        self.sl = macho.Slice(slice_data)
        self.uc = unicorn.Uc(self.arch.uc_arch, self.arch.uc_mode)
        self.heap_next = HEAP_BASE
        self.sizes = {}
        self.stdout = bytearray()
        self.stubs = {}  # address -> (name, handler)
        self.stub_next = STUB_BASE + 0x100
        self.data_next = DATA_BASE
        self.tls = {}
        self.tls_next = 1
        self.once_done = set()
        self.atexit = []
        self.clock_ns = 1_000_000_000
        self.clock_step_ns = 0
        self.clock_ids = set()
        self.uc.mem_map(STUB_BASE, STUB_SIZE, unicorn.UC_PROT_READ | unicorn.UC_PROT_EXEC)
        self.uc.mem_map(DATA_BASE, DATA_SIZE)
        self.uc.mem_map(HEAP_BASE, HEAP_SIZE)
        self.uc.mem_map(STACK_BASE, STACK_SIZE)
        self.halt = STUB_BASE
        self.uc.mem_write(self.halt, self.arch.ret_insn)
        self.trampoline = STUB_BASE + 0x40
        self.uc.mem_write(self.trampoline, self.arch.trampoline)
        self.uc.hook_add(unicorn.UC_HOOK_CODE, self._on_stub, begin=STUB_BASE + 0x100, end=STUB_BASE + STUB_SIZE - 1)
        self.uc.hook_add(unicorn.UC_HOOK_MEM_UNMAPPED, self._on_unmapped)
        self.errno = self.data(8)
        self.symbols = self._standins()
        self._load()

    # Memory.
    def read(self, address, size):
        return bytes(self.uc.mem_read(address, size))

    def write(self, address, data):
        self.uc.mem_write(address, bytes(data))

    def u64(self, address):
        return struct.unpack("<Q", self.read(address, 8))[0]

    def cstring(self, address, limit=1 << 16):
        out = bytearray()
        while len(out) < limit:
            chunk = self.read(address + len(out), 64)
            end = chunk.find(b"\0")
            if end >= 0:
                return bytes(out + chunk[:end])
            out += chunk
        raise EmulationError("unterminated string at 0x%x" % address)

    def alloc(self, size, align=16):
        self.heap_next = (self.heap_next + align - 1) & ~(align - 1)
        address = self.heap_next
        self.heap_next += max(size, 1)
        if self.heap_next > HEAP_BASE + HEAP_SIZE:
            raise EmulationError("heap exhausted")
        self.sizes[address] = size
        return address

    def data(self, size, content=b""):
        address = self.data_next
        self.data_next += (size + 15) & ~15
        self.write(address, content.ljust(size, b"\0"))
        return address

    def string(self, text):
        raw = text if isinstance(text, bytes) else text.encode()
        address = self.alloc(len(raw) + 1)
        self.write(address, raw + b"\0")
        return address

    # Loading.
    def _load(self):
        slide = IMAGE_BASE - self.sl.image_base()
        self.slide = slide
        for seg in self.sl.segments:
            if seg.name == "__PAGEZERO" or seg.vmsize == 0:
                continue
            start = (seg.vmaddr + slide) & ~0xFFF
            self.uc.mem_map(start, page_up(seg.vmaddr + slide + seg.vmsize) - start)
            self.uc.mem_write(seg.vmaddr + slide, self.sl.data[seg.fileoff:seg.fileoff + seg.filesize])
        info = self.sl.dyld_info
        if not info:
            raise EmulationError("no LC_DYLD_INFO_ONLY (chained fixups are not read here)")
        rebase_off, rebase_size, bind_off, bind_size, _, _, lazy_off, lazy_size, _, _ = info
        self._rebase(self.sl.data[rebase_off:rebase_off + rebase_size])
        self._bind(self.sl.data[bind_off:bind_off + bind_size], lazy=False)
        self._bind(self.sl.data[lazy_off:lazy_size + lazy_off], lazy=True)
        inits = self.sl.section("__DATA_CONST", "__mod_init_func") or self.sl.section("__DATA", "__mod_init_func")
        if inits:
            for i in range(inits.size // 8):
                self.call(self.u64(inits.addr + slide + 8 * i))

    def _segment_address(self, index, offset):
        return self.sl.segments[index].vmaddr + self.slide + offset

    def _rebase(self, ops):
        pos, seg, offset = 0, 0, 0

        def rebase():
            nonlocal offset
            address = self._segment_address(seg, offset)
            self.write(address, struct.pack("<Q", self.u64(address) + self.slide))
            offset += 8

        while pos < len(ops):
            byte = ops[pos]
            pos += 1
            op, imm = byte & 0xF0, byte & 0x0F
            if op == 0x00:
                break
            elif op == 0x10:
                pass
            elif op == 0x20:
                seg = imm
                offset, pos = macho.uleb(ops, pos)
            elif op == 0x30:
                add, pos = macho.uleb(ops, pos)
                offset += add
            elif op == 0x40:
                offset += imm * 8
            elif op == 0x50:
                for _ in range(imm):
                    rebase()
            elif op == 0x60:
                count, pos = macho.uleb(ops, pos)
                for _ in range(count):
                    rebase()
            elif op == 0x70:
                skip, pos = macho.uleb(ops, pos)
                rebase()
                offset += skip
            elif op == 0x80:
                count, pos = macho.uleb(ops, pos)
                skip, pos = macho.uleb(ops, pos)
                for _ in range(count):
                    rebase()
                    offset += skip
            else:
                raise EmulationError("rebase opcode 0x%x" % byte)

    def _bind(self, ops, lazy):
        pos, seg, offset, name, addend = 0, 0, 0, None, 0

        def bind():
            nonlocal offset
            if name not in self.symbols:
                raise EmulationError("no stand-in for %s" % name)
            self.write(self._segment_address(seg, offset), struct.pack("<Q", self.symbols[name] + addend))
            offset += 8

        while pos < len(ops):
            byte = ops[pos]
            pos += 1
            op, imm = byte & 0xF0, byte & 0x0F
            if op == 0x00:
                if not lazy:
                    break
            elif op in (0x10, 0x30, 0x50):
                pass
            elif op == 0x20:
                _, pos = macho.uleb(ops, pos)
            elif op == 0x40:
                name, pos = macho.cstring(ops, pos)
            elif op == 0x60:
                addend, pos = macho.sleb(ops, pos)
            elif op == 0x70:
                seg = imm
                offset, pos = macho.uleb(ops, pos)
            elif op == 0x80:
                add, pos = macho.uleb(ops, pos)
                offset = (offset + add) & 0xFFFFFFFFFFFFFFFF
            elif op == 0x90:
                bind()
            elif op == 0xA0:
                add, pos = macho.uleb(ops, pos)
                bind()
                offset = (offset + add) & 0xFFFFFFFFFFFFFFFF
            elif op == 0xB0:
                bind()
                offset += imm * 8
            elif op == 0xC0:
                count, pos = macho.uleb(ops, pos)
                skip, pos = macho.uleb(ops, pos)
                for _ in range(count):
                    bind()
                    offset += skip
            else:
                raise EmulationError("bind opcode 0x%x" % byte)

    # Calling into the module.
    def call(self, address, *ints):
        sp = STACK_BASE + STACK_SIZE - 0x1000
        for i, value in enumerate(ints):
            self.uc.reg_write(self.arch.int_regs[i], value & 0xFFFFFFFFFFFFFFFF)
        if self.arch.name == "arm64":
            self.uc.reg_write(A.UC_ARM64_REG_LR, self.halt)
            self.uc.reg_write(self.arch.sp, sp)
        else:
            sp -= 8
            self.write(sp, struct.pack("<Q", self.halt))
            self.uc.reg_write(self.arch.sp, sp)
        self.failure = None
        try:
            self.uc.emu_start(address, self.halt, count=400_000_000)
        except unicorn.UcError as e:
            pc = self.uc.reg_read(self.arch.pc)
            raise EmulationError("%s at pc 0x%x (image offset 0x%x)" % (e, pc, pc - self.slide)) from None
        if self.failure:
            raise self.failure
        if self.uc.reg_read(self.arch.pc) != self.halt:
            raise EmulationError("stopped at 0x%x before returning" % self.uc.reg_read(self.arch.pc))
        return self.uc.reg_read(self.arch.ret)

    def export(self, name):
        offset = self.sl.exports().get(name)
        if offset is None:
            raise EmulationError("%s is not exported" % name)
        return IMAGE_BASE + offset

    def _on_unmapped(self, uc, access, address, size, value, user):
        self.failure = EmulationError("access to unmapped 0x%x at pc 0x%x" % (address, uc.reg_read(self.arch.pc)))
        return False

    def _on_stub(self, uc, address, size, user):
        name, handler = self.stubs.get(address, (None, None))
        if handler is None:
            return
        try:
            result = handler(Args(self))
        except Exception as e:  # noqa: BLE001 -- reported as the run's failure
            self.failure = e if isinstance(e, EmulationError) else EmulationError("%s: %r" % (name, e))
            uc.emu_stop()
            return
        if isinstance(result, Double):
            uc.reg_write(self.arch.ret_float, struct.unpack("<Q", struct.pack("<d", result))[0])
        elif isinstance(result, float):
            bits = struct.unpack("<I", struct.pack("<f", result))[0]
            uc.reg_write(self.arch.ret_float, bits)
        elif result is not None:
            uc.reg_write(self.arch.ret, result & 0xFFFFFFFFFFFFFFFF)

    def stub(self, name, handler):
        address = self.stub_next
        self.stub_next += 16
        self.uc.mem_write(address, self.arch.ret_insn)
        self.stubs[address] = (name, handler)
        return address

    def redirect(self, target, *ints):
        """Makes the stand-in being run call target(ints) and return 0."""
        for i, value in enumerate(ints):
            self.uc.reg_write(self.arch.int_regs[i], value)
        self.uc.reg_write(self.arch.trampoline_target, target)
        self.uc.reg_write(self.arch.pc, self.trampoline)

    # libSystem.
    def _standins(self):
        s = {}

        def fail(what):
            def handler(a):
                raise EmulationError(what)
            return handler

        def malloc(a):
            return self.alloc(a.int(0))

        def calloc(a):
            size = a.int(0) * a.int(1)
            p = self.alloc(size)
            self.write(p, b"\0" * size)
            return p

        def realloc(a):
            old, size = a.int(0), a.int(1)
            p = self.alloc(size)
            if old:
                self.write(p, self.read(old, min(self.sizes.get(old, 0), size)))
            return p

        def bzero(a):
            self.write(a.int(0), b"\0" * a.int(1))

        def once(a):
            control, fn = a.int(0), a.int(1)
            if control in self.once_done:
                return 0
            self.once_done.add(control)
            self.redirect(fn)
            return None

        def key_create(a):
            key = self.tls_next
            self.tls_next += 1
            self.write(a.int(0), struct.pack("<Q", key))
            return 0

        def setspecific(a):
            self.tls[a.int(0)] = a.int(1)
            return 0

        def file_text(stream, data):
            if stream in (STDOUT, STDERR):
                self.stdout.extend(data)

        def fwrite(a):
            file_text(a.int(3), self.read(a.int(0), a.int(1) * a.int(2)))
            return a.int(2)

        def fputs(a):
            file_text(a.int(1), self.cstring(a.int(0)))
            return 0

        def fputc(a):
            file_text(a.int(1), bytes([a.int(0) & 0xFF]))
            return a.int(0) & 0xFF

        def snprintf(a):
            buf, size, fmt = a.int(0), a.int(1), a.int(2)
            args = Args(self, named_ints=3, variadic_from=3)
            text = format_text(self, self.cstring(fmt), args)
            if size:
                self.write(buf, text[:size - 1] + b"\0")
            return len(text)

        def vfprintf(a):
            text = format_text(self, self.cstring(a.int(1)), VaList(self, a.int(2)))
            file_text(a.int(0), text)
            return len(text)

        def strtof(a):
            start = a.int(0)
            text = self.cstring(start)
            end = ctypes.c_char_p()
            buf = ctypes.create_string_buffer(text)
            ctypes.set_errno(0)
            value = libc.strtof(buf, ctypes.byref(end))
            if ctypes.get_errno():
                self.write(self.errno, struct.pack("<i", ctypes.get_errno()))
            if a.int(1):
                consumed = ctypes.cast(end, ctypes.c_void_p).value - ctypes.addressof(buf)
                self.write(a.int(1), struct.pack("<Q", start + consumed))
            return float(value)

        def strlen(a):
            return len(self.cstring(a.int(0)))

        def strcmp(a, n=None):
            x, y = self.cstring(a.int(0)), self.cstring(a.int(1))
            if n is not None:
                x, y = x[:n], y[:n]
            return 0 if x == y else (-1 if x < y else 1)

        def strcspn(a):
            text, reject = self.cstring(a.int(0)), self.cstring(a.int(1))
            for i, c in enumerate(text):
                if c in reject:
                    return i
            return len(text)

        def memchr(a):
            data = self.read(a.int(0), a.int(2))
            i = data.find(bytes([a.int(1) & 0xFF]))
            return 0 if i < 0 else a.int(0) + i

        def strerror_r(a):
            text = b"error %d" % a.int(0)
            if a.int(2):
                self.write(a.int(1), text[:a.int(2) - 1] + b"\0")
            return 0

        def clock_gettime(a):
            self.clock_ids.add(a.int(0) & 0xFFFFFFFF)
            self.clock_ns += self.clock_step_ns
            self.write(a.int(1), struct.pack("<qq", self.clock_ns // 10**9, self.clock_ns % 10**9))
            return 0

        def dlopen(a):
            path = self.cstring(a.int(0)).decode() if a.int(0) else ""
            return OPENGL_HANDLE if path == OPENGL_PATH else 0

        def dlsym(a):
            if a.int(0) != OPENGL_HANDLE:
                return 0
            return self.gl_entry(self.cstring(a.int(1)).decode())

        def powf(a):
            return float(libm.powf(a.float32(0), a.float32(1)))

        # frexp and ldexp are exact: Python's own give the same bits.
        def frexp(a):
            mantissa, exponent = math.frexp(a.float64(0))
            self.write(a.int(0), struct.pack("<i", exponent))
            return Double(mantissa)

        def ldexp(a):
            try:
                return Double(math.ldexp(a.float64(0), ctypes.c_int32(a.int(0) & 0xFFFFFFFF).value))
            except OverflowError:
                return Double(math.copysign(math.inf, a.float64(0)))

        handlers = {
            "_malloc": malloc, "_calloc": calloc, "_realloc": realloc, "_free": lambda a: None,
            "_aligned_alloc": lambda a: self.alloc(a.int(1), max(a.int(0), 16)),
            "___bzero": bzero, "_bzero": bzero, "_memchr": memchr,
            "___cxa_atexit": lambda a: self.atexit.append((a.int(0), a.int(1))) or 0,
            "___error": lambda a: self.errno, "_abort": fail("abort() called"),
            "_pthread_once": once, "_pthread_key_create": key_create, "_pthread_setspecific": setspecific,
            "_pthread_getspecific": lambda a: self.tls.get(a.int(0), 0),
            # One thread runs here: every lock is free, no wait can end.
            "_pthread_mutex_lock": lambda a: 0, "_pthread_mutex_unlock": lambda a: 0,
            "_pthread_mutex_trylock": lambda a: 0, "_pthread_mutex_init": lambda a: 0,
            "_pthread_mutex_destroy": lambda a: 0, "_pthread_mutexattr_init": lambda a: 0,
            "_pthread_mutexattr_settype": lambda a: 0, "_pthread_mutexattr_destroy": lambda a: 0,
            "_pthread_cond_signal": lambda a: 0, "_pthread_cond_destroy": lambda a: 0,
            "_pthread_cond_init": lambda a: 0,
            "_pthread_cond_broadcast": lambda a: 0, "_pthread_cond_wait": fail("pthread_cond_wait would block"),
            "_pthread_self": lambda a: 0x7E5E1F00, "_pthread_mach_thread_np": lambda a: 0x103,
            "_fwrite": fwrite, "_fputs": fputs, "_fputc": fputc, "_fflush": lambda a: 0,
            "_snprintf": snprintf, "_vfprintf": vfprintf, "_strtof": strtof, "_strlen": strlen,
            "_strcmp": strcmp, "_strncmp": lambda a: strcmp(a, a.int(2)), "_strcspn": strcspn,
            "_strerror_r": strerror_r, "_clock_gettime": clock_gettime, "_dlopen": dlopen, "_dlsym": dlsym,
            "_powf": powf, "_frexp": frexp, "_ldexp": ldexp,
            "dyld_stub_binder": fail("dyld_stub_binder: a lazy pointer was left unbound"),
        }
        for name in ("RaiseException", "Resume", "DeleteException", "GetIP", "SetIP", "SetGR",
                     "GetLanguageSpecificData", "GetRegionStart"):
            handlers["__Unwind_" + name] = fail("an exception is unwinding inside the module (_Unwind_%s)" % name)
        for name, handler in handlers.items():
            s[name] = self.stub(name, handler)
        s["___stdoutp"] = self.data(8, struct.pack("<Q", STDOUT))
        s["___stderrp"] = self.data(8, struct.pack("<Q", STDERR))
        s["__DefaultRuneLocale"] = self.data(60 + 3 * 1024 + 64, rune_locale())
        self.gl_stubs = {}
        for name in self.gl.direct_names():
            s[name] = self.gl_entry(name[1:])
        return s

    def gl_entry(self, name):
        if name not in self.gl_stubs:
            if not self.gl.knows(name):
                return 0
            self.gl_stubs[name] = self.stub(name, lambda a, n=name: self.gl.call(self, n, a))
        return self.gl_stubs[name]


def rune_locale():
    """Apple's _RuneLocale for the C locale: the character classes its
    <ctype.h> reads inline, then the lower and upper case maps."""
    table = []
    for c in range(256):
        bits = 0
        ch = chr(c)
        if c < 128:
            if ch.isalpha():
                bits |= 0x100
            if c < 32 or c == 127:
                bits |= 0x200
            if ch.isdigit():
                bits |= 0x400 | 0x10000
            if 33 <= c <= 126:
                bits |= 0x800
            if ch.islower():
                bits |= 0x1000
            if 33 <= c <= 126 and not ch.isalnum():
                bits |= 0x2000
            if ch in " \t\n\v\f\r":
                bits |= 0x4000
            if ch.isupper():
                bits |= 0x8000
            if ch in "abcdefABCDEF":
                bits |= 0x10000
            if ch in " \t":
                bits |= 0x20000
            if 32 <= c <= 126:
                bits |= 0x40000
        table.append(bits)
    head = b"RuneMagA".ljust(8, b"\0") + b"NONE".ljust(32, b"\0") + b"\0" * 16 + struct.pack("<i", 0xFFFD)
    lower = [ord(chr(c).lower()) if c < 128 else c for c in range(256)]
    upper = [ord(chr(c).upper()) if c < 128 else c for c in range(256)]
    return head + struct.pack("<256I", *table) + struct.pack("<256i", *lower) + struct.pack("<256i", *upper)
