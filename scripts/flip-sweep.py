#!/usr/bin/env python3
"""Flips one bit at a time in a module's headers and runs `ffgl-host info` on
each copy: every run must end in a clear exit (0; 4, not a plug-in it can
load, with the reason; or 5, the damaged plug-in refused a call, with the
reason), never a crash or a hang of the tool.

    flip-sweep.py FFGL_HOST MODULE [--count N] [--seed S] [--jobs J]
                  [--flip OFFSET.BIT ...] [--run WRAPPER] [--timeout SECONDS]
                  [--keep DIR] [--log FILE]

An ELF module (Linux) is flipped within its ELF header and program-header
table; a PE module (a Windows DLL) within its DOS header, and from its PE
signature to the end of its section table (COFF header, optional header and
section table). --flip adds a given flip to the random ones, a flip that once
failed, say. --run starts each run through a wrapper, the build's
wine-run.sh for ffgl-host.exe. A run is a hang when it outlasts --timeout,
which must exceed the probe's own 30 s limit.

Prints the count of each outcome and of each reason given, and exits 1 when
any run crashed, hung, exited with a code other than 0, 4 or 5, or exited 4
or 5 without a reason."""
import argparse
import collections
import concurrent.futures
import os
import random
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time


def elf_spans(data):
    """The ELF header and the program headers: the file's start to their end."""
    if data[4] != 2:
        sys.exit("flip-sweep: a 64-bit ELF module is needed")
    phoff, = struct.unpack_from("<Q", data, 0x20)
    phentsize, phnum = struct.unpack_from("<HH", data, 0x36)
    return [(0, phoff + phentsize * phnum)]


def pe_spans(data):
    """The DOS header, and the PE signature to the section table's end (the
    DOS stub between them is never read by the loader)."""
    pe_at, = struct.unpack_from("<I", data, 0x3C)
    if data[pe_at:pe_at + 4] != b"PE\0\0":
        sys.exit("flip-sweep: no PE header in the module")
    sections, = struct.unpack_from("<H", data, pe_at + 6)
    optional_size, = struct.unpack_from("<H", data, pe_at + 20)
    return [(0, 64), (pe_at, pe_at + 24 + optional_size + 40 * sections)]


def spans(data):
    if data[:4] == b"\x7fELF":
        return "ELF", elf_spans(data)
    if data[:2] == b"MZ":
        return "PE", pe_spans(data)
    sys.exit("flip-sweep: the module is neither ELF nor PE")


def pick(rng, ranges):
    """A uniformly random offset within the ranges."""
    at = rng.randrange(sum(end - start for start, end in ranges))
    for start, end in ranges:
        if at < end - start:
            return start + at
        at -= end - start
    raise AssertionError("unreachable")


def run_one(command, timeout):
    """Exit code (negative: the signal; None: a hang) and standard error. A
    hang's whole process group goes, Wine's processes with it. Standard error
    goes to a file, not a pipe: the services that Wine starts with the first
    program of a server's session inherit its descriptors and outlive it, and
    a pipe would stay open until they end."""
    with tempfile.TemporaryFile() as err:
        child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=err, start_new_session=True)
        try:
            code = child.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            os.killpg(child.pid, signal.SIGKILL)
            child.wait()
            code = None
        err.seek(0)
        return code, err.read().decode(errors="replace")


def reason(err, path):
    """The tool's last line with the copy's path and the offsets and sizes
    taken out, so that like reasons count together."""
    lines = err.strip().splitlines()
    if not lines:
        return ""
    line = lines[-1].replace(path, "MODULE").replace(path.replace("/", "\\"), "MODULE")
    line = re.sub(r"^ffgl-host: (cannot load )?MODULE: (MODULE: )?", "", line)
    return re.sub(r"\b\d{3,}\b", "N", line)


CLEAR = ("exit 0", "exit 4", "exit 5")


def outcome(code, err):
    if code is None:
        return "hang (timeout)"
    if code < 0:
        return "signal %d" % -code
    if code in (4, 5) and not err.strip():
        return "exit %d, no reason" % code
    return "exit %d" % code


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("host")
    parser.add_argument("module")
    parser.add_argument("--count", type=int, default=1000)
    parser.add_argument("--seed", type=int, default=24)
    parser.add_argument("--jobs", type=int, default=1, help="runs at once")
    parser.add_argument("--flip", action="append", default=[], metavar="OFFSET.BIT",
                        help="a flip to run besides the random ones")
    parser.add_argument("--run", help="a program that runs each command line (wine-run.sh)")
    parser.add_argument("--timeout", type=float, default=60, help="seconds before a run is a hang")
    parser.add_argument("--keep", help="copy every copy that failed the sweep here")
    parser.add_argument("--log", help="write each flip's offset.bit, outcome and reason here")
    args = parser.parse_args()

    original = open(args.module, "rb").read()
    kind, ranges = spans(original)
    extension = os.path.splitext(args.module)[1]
    rng = random.Random(args.seed)
    flips = []
    for _ in range(args.count):
        offset = pick(rng, ranges)
        flips.append((offset, rng.randrange(8)))
    for given in args.flip:
        offset, _, bit = given.partition(".")
        flips.append((int(offset, 0), int(bit)))
    scratch = tempfile.mkdtemp(prefix="flip-sweep-")

    def sweep(numbered):
        # Numbered: a flip drawn twice runs twice, each on a file of its own.
        n, (offset, bit) = numbered
        data = bytearray(original)
        data[offset] ^= 1 << bit
        path = os.path.join(scratch, "%d-flip-%d-%d%s" % (n, offset, bit, extension))
        with open(path, "wb") as f:
            f.write(data)
        code, err = run_one(command + [path], args.timeout)
        what = outcome(code, err)
        if what not in CLEAR and args.keep:
            os.makedirs(args.keep, exist_ok=True)
            shutil.copy(path, args.keep)
        os.remove(path)
        return offset, bit, what, reason(err, path)

    # The intact module first: it must load. Under Wine this also starts the
    # prefix's server, which parallel first runs would race to start.
    command = ([args.run] if args.run else []) + [args.host, "info"]
    code, err = run_one(command + [args.module], args.timeout)
    if code != 0:
        sys.exit("flip-sweep: the intact module did not load (%s): %s" % (outcome(code, err), err.strip()))
    started = time.monotonic()
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            results = list(pool.map(sweep, enumerate(flips)))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    seconds = time.monotonic() - started

    if args.log:
        with open(args.log, "w") as log:
            for offset, bit, what, why in results:
                log.write("%d.%d\t%s\t%s\n" % (offset, bit, what, why))
    counts = collections.Counter(what for _, _, what, _ in results)
    reasons = collections.Counter(why for _, _, what, why in results if what in CLEAR[1:])
    bad = [r for r in results if r[2] not in CLEAR]
    print("flip-sweep: seed %d, %d flips of %s's %s headers (bytes %s), %d at once, %.0f s" %
          (args.seed, len(flips), os.path.basename(args.module), kind,
           ", ".join("%d-%d" % (start, end - 1) for start, end in ranges), args.jobs, seconds))
    for name, count in sorted(counts.items()):
        print("  %-18s %d" % (name, count))
    for why, count in reasons.most_common():
        print("    %5d  %s" % (count, why))
    for offset, bit, what, why in bad[:20]:
        print("  byte %d bit %d: %s %s" % (offset, bit, what, why))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
