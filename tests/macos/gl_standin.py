"""The stand-in GL under an emulated slice: plausible answers from
gl-answers.txt, object names counted up, and a record of every call (its
name and the enums and counts it passed; never the object names, which
differ between runs)."""

import os
import struct

ANSWERS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "gl-answers.txt")

CALLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "gl-calls.txt")


def load_signatures(path=CALLS):
    """{name: argument kinds} from gl-calls.txt."""
    table = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.split("#", 1)[0].split()
            if fields:
                table[fields[0]] = "" if fields[1] == "-" else fields[1]
    return table


SIGNATURES = load_signatures()


def load_answers(path=ANSWERS):
    table = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].rstrip() if not line.startswith("glGetString") else line.rstrip("\n")
            if not line.strip():
                continue
            parts = line.split(None, 2)
            key = "*" if parts[1] == "*" else int(parts[1], 16)
            table[(parts[0], key)] = parts[2] if len(parts) > 2 else ""
    return table


class StandinGL:
    def __init__(self, direct_names):
        self.answers = load_answers()
        self.direct = list(direct_names)
        self.calls = []
        self.next_name = 1
        self.strings = {}
        self.unknown = set()

    def direct_names(self):
        return self.direct

    def knows(self, name):
        return name.startswith("gl")

    def answer(self, name, key):
        value = self.answers.get((name, key), self.answers.get((name, "*")))
        if value is None:
            self.unknown.add((name, key))
        return value

    def call(self, emu, name, a):
        sig = SIGNATURES.get(name)
        if sig is None:
            self.calls.append((name, "unknown"))
            self.unknown.add((name, None))
            return 0
        ints = [a.int(i) & 0xFFFFFFFF for i in range(len(sig))]
        self.calls.append((name,) + tuple(v for k, v in zip(sig, ints) if k in "EQ"))
        if "G" in sig:
            count, out = a.int(0) & 0xFFFFFFFF, a.int(1)
            emu.write(out, struct.pack("<%dI" % count, *range(self.next_name, self.next_name + count)))
            self.next_name += count
        elif name in ("glCreateProgram", "glCreateShader", "glGetUniformLocation"):
            self.next_name += 1
            return self.next_name - 1
        elif name == "glGetString":
            text = self.answer(name, ints[0])
            if text is None:
                return 0
            if text not in self.strings:
                self.strings[text] = emu.string(text.strip())
            return self.strings[text]
        elif name in ("glCheckFramebufferStatus", "glIsEnabled"):
            return int(self.answer(name, ints[0]) or 0)
        elif "Q" in sig:
            at = sig.index("Q")
            pname, out = ints[at], a.int(at + 1)
            values = (self.answer(name, pname) or "0").split()
            if name == "glGetFloatv":
                emu.write(out, struct.pack("<%df" % len(values), *map(float, values)))
            elif name == "glGetBooleanv":
                emu.write(out, bytes(int(v) for v in values))
            else:
                emu.write(out, struct.pack("<%di" % len(values), *map(int, values)))
        return 0
