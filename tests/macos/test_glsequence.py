"""Each emulated slice and the Linux module draw against the same canned GL
answers (gl-answers.txt): the Linux module under RecordingGL.c, the slices
under gl_standin.py. Their instance answers (display texts included) and the
sequences of GL calls they make (names and enums) must be equal."""

import ast
import os
import subprocess
import sys
import sysconfig
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gl_standin  # noqa: E402
import macos_env  # noqa: E402
import plugcalls  # noqa: E402
import test_emulated  # noqa: E402


def linux_run(module, tmp):
    library = os.path.join(tmp, "libRecordingGL.so")
    cc = sysconfig.get_config_var("CC").split()[0] if sysconfig.get_config_var("CC") else "cc"
    subprocess.run([cc, "-shared", "-fPIC", "-O1", "-Wall", "-Werror", "-o", library,
                    os.path.join(HERE, "RecordingGL.c")], check=True)
    env = dict(os.environ, LD_PRELOAD=library, ZEL_GL_CALLS=gl_standin.CALLS, ZEL_GL_ANSWERS=gl_standin.ANSWERS)
    out = subprocess.run([sys.executable, os.path.join(HERE, "linux_glrun.py"), module], env=env,
                         capture_output=True, text=True)
    if out.returncode != 0:
        raise AssertionError("the Linux run failed (%d): %s" % (out.returncode, out.stderr[-2000:]))
    return ast.literal_eval(out.stdout.strip().splitlines()[-1])


class GlSequence(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.slices = test_emulated.slices()
        module = macos_env.path("ZEL_LINUX_MODULE", "Linux module")
        with tempfile.TemporaryDirectory() as tmp:
            cls.linux = linux_run(module, tmp)

    def test_the_linux_run_drew(self):
        names = [c[0] for c in self.linux["calls"]]
        self.assertEqual(self.linux["answers"][0], ("instantiate", "ok"))
        self.assertGreaterEqual(names.count("glDrawArrays"), 6)
        self.assertNotIn("unknown", [c[-1] for c in self.linux["calls"] if len(c) > 1])

    def test_each_slice_answers_and_draws_as_the_linux_module(self):
        for arch, data in sorted(self.slices.items()):
            with self.subTest(arch=arch):
                emu = test_emulated.emulated(arch, data)
                module = plugcalls.EmulatedModule(emu)
                module.call(plugcalls.INITIALISE_V2)
                answers = plugcalls.lifecycle(module)
                for want, have in zip(self.linux["answers"], answers):
                    self.assertEqual(have, want)
                self.assertEqual(len(answers), len(self.linux["answers"]))
                for i, (want, have) in enumerate(zip(self.linux["calls"], emu.gl.calls)):
                    self.assertEqual(have, want, "GL call %d" % i)
                self.assertEqual(len(emu.gl.calls), len(self.linux["calls"]))


if __name__ == "__main__":
    unittest.main()
