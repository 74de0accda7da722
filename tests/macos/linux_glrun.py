"""Drives the Linux module through the same calls as the emulated slices,
under RecordingGL.c preloaded by test_glsequence.py; prints the answers and
the recorded GL calls as Python literals."""

import ctypes
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import plugcalls  # noqa: E402


def main():
    module = plugcalls.LinuxModule(sys.argv[1])
    module.call(plugcalls.INITIALISE_V2)
    answers = plugcalls.lifecycle(module)
    recorded = ctypes.CDLL(None).zel_recorded_calls
    recorded.restype = ctypes.c_char_p
    calls = [tuple([f[0]] + [int(x) for x in f[1:]])
             for f in (line.split() for line in recorded().decode().splitlines())]
    print(repr({"answers": answers, "calls": calls}))


if __name__ == "__main__":
    main()
