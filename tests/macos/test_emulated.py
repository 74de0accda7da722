"""Each slice of the universal bundle, run in the emulator: its answers to a
host's calls equal the Linux module's, and it instantiates, draws six frames
and deinstantiates over the stand-in GL.

  ZEL_MACOS_BUNDLE=.../Zel_Snow_FREE.bundle ZEL_LINUX_MODULE=.../Zel_Snow_FREE.so \\
      /usr/bin/python3 -m unittest discover -s tests/macos -v"""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "scripts"))
import gl_standin  # noqa: E402
import macho  # noqa: E402
import macos_env  # noqa: E402
import machoemu  # noqa: E402
import plugcalls  # noqa: E402


def bundle_binary():
    bundle = macos_env.path("ZEL_MACOS_BUNDLE", "bundle")
    return os.path.join(bundle, "Contents", "MacOS", "Zel_Snow_FREE")


def slices():
    """{arch: slice bytes} of the bundle's binary."""
    with open(bundle_binary(), "rb") as f:
        data = f.read()
    return {macho.CPU_TYPES[c]: data[o:o + s] for c, o, s in macho.fat_slices(data)}


def emulated(arch, data):
    sl = macho.Slice(data)
    direct = [name for name in sl.undefined_symbols() if name.startswith("_gl")]
    emu = machoemu.Emulator(data, arch, gl_standin.StandinGL(direct))
    # Each clock read a millisecond on, so frames see time pass.
    emu.clock_step_ns = 1_000_000
    return emu


class EmulatedSlices(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.slices = slices()
        module = macos_env.path("ZEL_LINUX_MODULE", "Linux module")
        cls.linux = plugcalls.global_answers(plugcalls.LinuxModule(module))

    def test_both_slices_are_there(self):
        self.assertEqual(sorted(self.slices), ["arm64", "x86_64"])

    def test_global_answers_equal_the_linux_modules(self):
        self.assertGreater(len(self.linux), 100)
        for arch, data in sorted(self.slices.items()):
            with self.subTest(arch=arch):
                emu = emulated(arch, data)
                got = plugcalls.global_answers(plugcalls.EmulatedModule(emu))
                for want, have in zip(self.linux, got):
                    self.assertEqual(have, want)
                self.assertEqual(len(got), len(self.linux))

    def test_six_frames_over_the_standin_gl(self):
        for arch, data in sorted(self.slices.items()):
            with self.subTest(arch=arch):
                emu = emulated(arch, data)
                module = plugcalls.EmulatedModule(emu)
                module.call(plugcalls.INITIALISE_V2)
                results = plugcalls.lifecycle(module)
                self.assertEqual(results[0], ("instantiate", "ok"))
                self.assertEqual([r[2] for r in results if r[0] == "process"], [plugcalls.FF_SUCCESS] * 6)
                self.assertEqual(results[-1], ("deinstantiate", plugcalls.FF_SUCCESS))
                names = [c[0] for c in emu.gl.calls]
                # GLEW found its entry points through the framework, and every
                # frame drew.
                self.assertIn("glCreateProgram", names)
                self.assertGreaterEqual(names.count("glDrawArrays"), 6)
                self.assertEqual(emu.gl.unknown, set())
                # The frame clock is monotonic: macOS's CLOCK_MONOTONIC_RAW (4),
                # _RAW_APPROX (5), CLOCK_MONOTONIC (6) or CLOCK_UPTIME_RAW (8),
                # never the wall clock, which jumps.
                self.assertTrue(emu.clock_ids, "the module read no clock")
                self.assertLessEqual(emu.clock_ids, {4, 5, 6, 8})
                self.assertEqual(bytes(emu.stdout), b"", "the module reported: %r" % bytes(emu.stdout))


if __name__ == "__main__":
    unittest.main()
