"""The frame-bits table on both macOS slices: each slice's image of the pure
engine (tests/macos/FrameBitsImage.cpp) computes every row of the table in
the emulator and must give the golden bits the image carries beside them,
the Linux build's, from the one table the Linux and Wine tests run.

  ZEL_MACOS_BUILD_DIR=build-macos /usr/bin/python3 -m unittest discover -s tests/macos -v"""

import os
import struct
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gl_standin  # noqa: E402
import macos_env  # noqa: E402
import machoemu  # noqa: E402

ARCHS = ("arm64", "x86_64")
ROOM = 8  # words each buffer holds, as FrameBitsImage.cpp expects


def rows(arch, image):
    """[(want words, got words)] of every row, computed by the slice."""
    with open(image, "rb") as f:
        emu = machoemu.Emulator(f.read(), arch, gl_standin.StandinGL([]))
    entry = emu.export("_ZelFrameBitsRow")
    want, got = emu.alloc(4 * ROOM), emu.alloc(4 * ROOM)
    out = []
    while True:
        count = emu.call(entry, len(out), want, got) & 0xFFFFFFFF
        if count == 0:
            return out
        if count > ROOM:
            raise machoemu.EmulationError("row %d has %d words" % (len(out), count))
        words = "<%dI" % count
        out.append((struct.unpack(words, emu.read(want, 4 * count)), struct.unpack(words, emu.read(got, 4 * count))))


def hexes(words):
    return " ".join("%08X" % w for w in words)


class FrameBitsOnBothSlices(unittest.TestCase):
    def test_each_slice_gives_the_tables_bits(self):
        build = macos_env.path("ZEL_MACOS_BUILD_DIR", "macOS build folder")
        counts = {}
        for arch in ARCHS:
            with self.subTest(arch=arch):
                table = rows(arch, os.path.join(build, arch, "tests", "macos", "frame_bits_image"))
                counts[arch] = len(table)
                for i, (want, got) in enumerate(table):
                    with self.subTest(row=i):
                        self.assertEqual(hexes(got), hexes(want))
        print("frame bits: %s rows compared" % ", ".join("%s %d" % kv for kv in sorted(counts.items())),
              file=sys.stderr)
        # Both slices ran the whole table.
        self.assertEqual(len(set(counts.values())), 1, counts)
        self.assertGreater(min(counts.values()), 0)


if __name__ == "__main__":
    unittest.main()
