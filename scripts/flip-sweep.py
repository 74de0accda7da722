#!/usr/bin/env python3
"""Flips one bit at a time in a module's ELF header and program-header table
and runs `ffgl-host info` on each copy: every run must end in a clear exit
(0, or 4 with a reason), never a crash or a hang of the tool.

    flip-sweep.py FFGL_HOST MODULE [--count N] [--seed S] [--keep DIR]

Prints the count of each outcome and exits 1 when any run crashed, hung or
exited with a code other than 0 or 4."""
import argparse
import collections
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile


def header_span(data):
    """Bytes from the start of the file to the end of the program headers."""
    if data[:4] != b"\x7fELF" or data[4] != 2:
        sys.exit("flip-sweep: a 64-bit ELF module is needed")
    phoff, = struct.unpack_from("<Q", data, 0x20)
    phentsize, phnum = struct.unpack_from("<HH", data, 0x36)
    return phoff + phentsize * phnum


def outcome(code):
    if code < 0:
        return "signal %d" % -code
    return {0: "exit 0", 4: "exit 4", 124: "hang (timeout)"}.get(code, "exit %d" % code)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("host")
    parser.add_argument("module")
    parser.add_argument("--count", type=int, default=1000)
    parser.add_argument("--seed", type=int, default=24)
    parser.add_argument("--keep", help="copy every copy that failed the sweep here")
    args = parser.parse_args()

    original = open(args.module, "rb").read()
    span = header_span(original)
    rng = random.Random(args.seed)
    counts = collections.Counter()
    bad = []
    scratch = tempfile.mkdtemp(prefix="flip-sweep-")
    try:
        for n in range(args.count):
            offset = rng.randrange(span)
            bit = rng.randrange(8)
            data = bytearray(original)
            data[offset] ^= 1 << bit
            path = os.path.join(scratch, "flip-%d-%d.so" % (offset, bit))
            with open(path, "wb") as f:
                f.write(data)
            try:
                run = subprocess.run([args.host, "info", path], stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE, timeout=20)
                code, err = run.returncode, run.stderr.decode(errors="replace")
            except subprocess.TimeoutExpired:
                code, err = 124, ""
            counts[outcome(code)] += 1
            if code not in (0, 4):
                bad.append((offset, bit, outcome(code), err.strip().splitlines()[-1:] or [""]))
                if args.keep:
                    os.makedirs(args.keep, exist_ok=True)
                    shutil.copy(path, args.keep)
            os.remove(path)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print("flip-sweep: seed %d, %d flips within the first %d bytes of %s" %
          (args.seed, args.count, span, os.path.basename(args.module)))
    for name, count in sorted(counts.items()):
        print("  %-16s %d" % (name, count))
    for offset, bit, what, last in bad[:20]:
        print("  byte %d bit %d: %s %s" % (offset, bit, what, last[0]))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
