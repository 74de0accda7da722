"""One list of plugMain calls, driven the same way over the Linux module
(ctypes, in this process) and over an emulated macOS slice. Every answer is
turned into plain data (numbers, bytes of records, texts behind pointers), so
the two runs compare as lists."""

import ctypes
import struct

FF_SUCCESS, FF_FAIL = 0, 0xFFFFFFFF
GET_INFO, DEINITIALISE, GET_NUM_PARAMETERS, GET_PARAMETER_NAME, GET_PARAMETER_DEFAULT = 0, 2, 4, 5, 6
GET_PARAMETER_DISPLAY, SET_PARAMETER, GET_PARAMETER, GET_PLUGIN_CAPS, GET_EXTENDED_INFO = 7, 8, 9, 10, 13
GET_PARAMETER_TYPE, GET_INPUT_STATUS, PROCESS_OPENGL, INSTANTIATE_GL, DEINSTANTIATE_GL = 15, 16, 17, 18, 19
SET_TIME, RESIZE, GET_NUM_ELEMENTS, GET_USAGE, GET_SHORT_NAME, INITIALISE_V2 = 20, 23, 31, 32, 33, 34
GET_ELEMENT_NAME, GET_ELEMENT_VALUE, GET_RANGE, GET_THUMBNAIL, GET_VISIBILITY = 35, 36, 41, 42, 45
GET_NUM_SEPARATORS, GET_SEPARATOR_INDEX, GET_PARAM_GROUP, GET_PARAM_DISPLAY_NAME = 47, 48, 50, 51
TEXT_TYPES = (100, 14)
NULL_OR_FAIL = (0, FF_FAIL)


class LinuxModule:
    """The Linux module in this process."""

    def __init__(self, path):
        self.lib = ctypes.CDLL(path)
        self.plug = self.lib.plugMain
        self.plug.restype = ctypes.c_uint64
        self.plug.argtypes = [ctypes.c_uint32, ctypes.c_uint64, ctypes.c_void_p]
        self.keep = []

    def call(self, code, value=0, instance=0):
        return self.plug(code, value, instance or None)

    def alloc(self, size):
        buf = ctypes.create_string_buffer(size)
        self.keep.append(buf)
        return ctypes.addressof(buf)

    def write(self, address, data):
        ctypes.memmove(address, data, len(data))

    def read(self, address, size):
        return ctypes.string_at(address, size)

    def cstring(self, address):
        return ctypes.string_at(address)


class EmulatedModule:
    """A slice running in machoemu.Emulator."""

    def __init__(self, emu):
        self.emu = emu
        self.plug = emu.export("_plugMain")

    def call(self, code, value=0, instance=0):
        return self.emu.call(self.plug, code, value, instance)

    def alloc(self, size):
        address = self.emu.alloc(size)
        self.emu.write(address, b"\0" * size)
        return address

    def write(self, address, data):
        self.emu.write(address, data)

    def read(self, address, size):
        return self.emu.read(address, size)

    def cstring(self, address):
        return self.emu.cstring(address)


def text(m, result, limit=None):
    """The text behind a pointer result, or the sentinel itself."""
    if result in NULL_OR_FAIL:
        return ("none", result)
    raw = m.read(result, limit) if limit else m.cstring(result)
    return raw.split(b"\0")[0] if limit else raw


def record(m, values):
    address = m.alloc(max(len(values), 8))
    m.write(address, values)
    return address


def string_request(m, code, index, instance=0, size=64):
    buffer = m.alloc(size)
    request = record(m, struct.pack("<IIQI4x", index, 0, buffer, size - 1))
    result = m.call(code, request, instance) & 0xFFFFFFFF
    return (result, m.read(buffer, size).split(b"\0")[0])


def global_answers(m):
    """Every answer a host reads without an instance, in the order a host asks."""
    out = []
    add = out.append
    add(("initialise", m.call(INITIALISE_V2) & 0xFFFFFFFF))
    info = m.call(GET_INFO)
    add(("info", m.read(info, 32) if info not in NULL_OR_FAIL else info))
    ext = m.call(GET_EXTENDED_INFO)
    if ext not in NULL_OR_FAIL:
        major, minor, desc, about = struct.unpack("<IIQQ", m.read(ext, 24))
        add(("extended", major, minor, text(m, desc), text(m, about)))
    add(("short name", text(m, m.call(GET_SHORT_NAME))))
    for cap in range(0, 20):
        add(("cap", cap, m.call(GET_PLUGIN_CAPS, cap) & 0xFFFFFFFF))
    thumb = record(m, struct.pack("<IIQ", 0, 0, 0))
    add(("thumbnail", m.call(GET_THUMBNAIL, thumb) & 0xFFFFFFFF, m.read(thumb, 8)))
    count = m.call(GET_NUM_PARAMETERS) & 0xFFFFFFFF
    add(("parameters", count))
    for i in list(range(count)) + [count, 1000]:
        out += parameter_answers(m, i)
    return out


def parameter_answers(m, i):
    out = []
    add = out.append
    kind = m.call(GET_PARAMETER_TYPE, i) & 0xFFFFFFFF
    add(("type", i, kind))
    add(("name", i, text(m, m.call(GET_PARAMETER_NAME, i))))
    default = m.call(GET_PARAMETER_DEFAULT, i)
    add(("default", i, text(m, default) if kind in TEXT_TYPES else default & 0xFFFFFFFF))
    elements = m.call(GET_NUM_ELEMENTS, i) & 0xFFFFFFFF
    add(("elements", i, elements))
    add(("usage", i, m.call(GET_USAGE, i) & 0xFFFFFFFF))
    add(("visibility", i, m.call(GET_VISIBILITY, i) & 0xFFFFFFFF))
    rng = record(m, struct.pack("<Iff", i, 0, 0))
    add(("range", i, m.call(GET_RANGE, rng) & 0xFFFFFFFF, m.read(rng, 12)))
    add(("group", i, string_request(m, GET_PARAM_GROUP, i)))
    separators = m.call(GET_NUM_SEPARATORS, i) & 0xFFFFFFFF
    add(("separators", i, separators))
    for s in range(min(separators, 8) + 1):
        request = record(m, struct.pack("<II", i, s))
        add(("separator", i, s, m.call(GET_SEPARATOR_INDEX, request) & 0xFFFFFFFF))
    for e in range(min(elements, 64) + 1 if elements != FF_FAIL else 1):
        request = record(m, struct.pack("<II", i, e))
        add(("element name", i, e, text(m, m.call(GET_ELEMENT_NAME, request))))
        add(("element value", i, e, m.call(GET_ELEMENT_VALUE, request) & 0xFFFFFFFF))
    return out


# Values a host sets before reading the texts back: the ends and the middle
# of the range, and a few the text has to round.
SET_VALUES = (0.0, 1.0, 0.5, 0.123456789, 0.999, 1e-7, 0.3333333)


def instance_answers(m, instance, count, types):
    """The display texts and values of one instance, before and after the
    host sets each parameter to the values above."""
    out = []
    add = out.append
    for i in range(count):
        add(("display", i, text(m, m.call(GET_PARAMETER_DISPLAY, i, instance), 16)))
        value = m.call(GET_PARAMETER, i, instance)
        add(("value", i, text(m, value) if types[i] in TEXT_TYPES else value & 0xFFFFFFFF))
        add(("display name", i, string_request(m, GET_PARAM_DISPLAY_NAME, i, instance)))
        if types[i] in TEXT_TYPES:
            continue
        for v in SET_VALUES:
            bits = struct.unpack("<I", struct.pack("<f", v))[0]
            request = record(m, struct.pack("<IIQ", i, 0, bits))
            add(("set", i, v, m.call(SET_PARAMETER, request, instance) & 0xFFFFFFFF))
            add(("display", i, v, text(m, m.call(GET_PARAMETER_DISPLAY, i, instance), 16)))
            add(("value", i, v, m.call(GET_PARAMETER, i, instance) & 0xFFFFFFFF))
    add(("input status", [m.call(GET_INPUT_STATUS, k, instance) & 0xFFFFFFFF for k in range(3)]))
    return out


def parameter_types(m):
    count = m.call(GET_NUM_PARAMETERS) & 0xFFFFFFFF
    return count, [m.call(GET_PARAMETER_TYPE, i) & 0xFFFFFFFF for i in range(count)]


def lifecycle(m, frames=6, width=64, height=48):
    """InstantiateGL, SET_TIME and ProcessOpenGL per frame, DeinstantiateGL:
    the results, and the instance's answers between instantiation and the
    first frame."""
    out = []
    count, types = parameter_types(m)
    viewport = record(m, struct.pack("<4I", 0, 0, width, height))
    instance = m.call(INSTANTIATE_GL, viewport)
    out.append(("instantiate", "fail" if instance in NULL_OR_FAIL else "ok"))
    if instance in NULL_OR_FAIL:
        return out
    out += instance_answers(m, instance, count, types)
    time = m.alloc(8)
    process = record(m, struct.pack("<IIQI4x", 0, 0, 0, 7))
    for frame in range(frames):
        m.write(time, struct.pack("<d", frame / 30.0))
        out.append(("time", frame, m.call(SET_TIME, time, instance) & 0xFFFFFFFF))
        out.append(("process", frame, m.call(PROCESS_OPENGL, process, instance) & 0xFFFFFFFF))
    out.append(("deinstantiate", m.call(DEINSTANTIATE_GL, 0, instance) & 0xFFFFFFFF))
    return out
