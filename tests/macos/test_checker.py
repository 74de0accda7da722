"""scripts/check-macos-bundle.py over crafted broken bundles: each fails its
own check and no other. Some are relinked with the build tree's own link
line (an extra export, an extra dylib, no signature), the others edited in
place and their page hashes made right again so that only the intended check
sees the damage.

  ZEL_MACOS_BUILD_DIR=build-macos /usr/bin/python3 -m unittest discover -s tests/macos -v"""

import os
import plistlib
import runpy
import shutil
import struct
import subprocess
import sys
import tempfile
import types
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPTS = os.path.join(HERE, "..", "..", "scripts")
sys.path.insert(0, SCRIPTS)
import link_inputs  # noqa: E402
import macho  # noqa: E402

sys.path.insert(0, HERE)
import macos_env  # noqa: E402

# The checker's file name is no module name: its functions, run from its path.
checker = types.SimpleNamespace(**runpy.run_path(os.path.join(SCRIPTS, "check-macos-bundle.py")))

BINARY = os.path.join("Contents", "MacOS", "Zel_Snow_FREE")
SLICE = link_inputs.SLICE


class CraftedBundles(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.build = macos_env.path("ZEL_MACOS_BUILD_DIR", "macOS build folder")
        cls.good = os.path.join(cls.build, "Zel_Snow_FREE.bundle")
        cls.trees = {arch: os.path.join(cls.build, arch) for arch in ("arm64", "x86_64")}
        zig = os.path.join(cls.build, "zig", "node_modules", "@ryoppippi", "zig-linux-x64")
        cls.libsystem = os.path.join(zig, "lib", "libc", "darwin", "libSystem.11.tbd")
        cls.tmp = tempfile.mkdtemp(prefix="crafted-bundles-")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def failing_checks(self, bundle, maps=None):
        fails = checker.check_bundle(bundle, self.libsystem, self.trees, "1.0.0", maps)
        return sorted({check for check, _ in fails}), fails

    def copy(self, name):
        path = os.path.join(self.tmp, name, "Zel_Snow_FREE.bundle")
        shutil.copytree(self.good, path)
        return path

    def relinked(self, name, edit):
        """A bundle whose arm64 slice is linked again with edit(args) applied."""
        tree = os.path.join(self.build, "arm64")
        args = link_inputs.link_line(tree)
        out = os.path.join(self.tmp, name + ".arm64")
        link_map = out + ".map"
        args[args.index("-o") + 1] = out
        args[args.index("-map") + 1] = link_map
        args = edit(args)
        subprocess.run(args, cwd=tree, check=True, capture_output=True)
        bundle = self.copy(name)
        subprocess.run(["llvm-lipo-14", "-create", "-output", os.path.join(bundle, BINARY), out,
                        os.path.join(self.build, "x86_64", SLICE)], check=True)
        return bundle, {"arm64": link_map}

    def edited(self, name, edit):
        """A bundle whose arm64 slice's bytes edit(data, slice offset, slice)
        changed; the page hashes are made right again unless edit says not."""
        bundle = self.copy(name)
        path = os.path.join(bundle, BINARY)
        with open(path, "rb") as f:
            data = bytearray(f.read())
        for cputype, offset, size in macho.fat_slices(bytes(data)):
            if macho.CPU_TYPES.get(cputype) == "arm64":
                rehash = edit(data, offset, macho.Slice(bytes(data[offset:offset + size])))
                if rehash is not False:
                    macho.rehash_pages(data, offset)
        with open(path, "wb") as f:
            f.write(data)
        return bundle

    def test_the_built_bundle_passes(self):
        self.assertEqual(self.failing_checks(self.good), ([], []))

    def test_each_crafted_bundle_fails_its_own_check(self):
        extra_tbd = os.path.join(self.tmp, "libextra.tbd")
        with open(extra_tbd, "w") as f:
            f.write("--- !tapi-tbd\ntbd-version: 4\ntargets: [ arm64-macos ]\n"
                    "install-name: '/usr/lib/libextra.dylib'\nexports:\n"
                    "  - targets: [ arm64-macos ]\n    symbols: [ _extra_function ]\n...\n")
        extra_exports = os.path.join(self.tmp, "extra.exports")
        with open(extra_exports, "w") as f:
            f.write("_plugMain\n_SetLogCallback\n_glewInit\n")

        def with_exports(args):
            args[args.index("-exported_symbols_list") + 1] = extra_exports
            return args

        def set_filetype(data, offset, sl):
            data[offset + 12:offset + 16] = struct.pack("<I", 2)  # MH_EXECUTE

        def flip_code_byte(data, offset, sl):
            text = sl.section("__TEXT", "__text")
            data[offset + text.offset + 0x40] ^= 0x01
            return False

        def drop_lsdas(data, offset, sl):
            unwind = sl.section("__TEXT", "__unwind_info")
            base = offset + unwind.offset
            index_off, index_count = struct.unpack_from("<II", data, base + 20)
            first = struct.unpack_from("<I", data, base + index_off + 8)[0]
            last = struct.unpack_from("<I", data, base + index_off + 12 * (index_count - 1) + 8)[0]
            data[base + first:base + last] = b"\0" * (last - first)

        cases = [
            ("wrong file type", lambda: (self.edited("filetype", set_filetype), None), "filetype"),
            ("one export too many", lambda: self.relinked("export", with_exports), "exports"),
            ("an extra dylib", lambda: self.relinked("dylib", lambda a: a + [extra_tbd]), "dylibs"),
            ("no signature", lambda: self.relinked("unsigned", lambda a: [x for x in a if x != "-adhoc_codesign"]
                                                   + ["-no_adhoc_codesign"]), "signature"),
            ("one flipped code byte", lambda: (self.edited("flipped", flip_code_byte), None), "signature"),
            ("unwind entries lost", lambda: (self.edited("unwind", drop_lsdas), None), "unwind"),
            # The linker this build must not use: lld-14 reads no __eh_frame
            # and loses the LSDAs of the functions whose unwind records are there.
            ("linked by lld-14", lambda: self.relinked("lld14", lambda a: ["ld64.lld-14"] + a[1:]), "unwind"),
            ("a missing plist key", lambda: (self.without_plist_key("LSMinimumSystemVersion"), None), "plist"),
        ]
        for label, make, expected in cases:
            with self.subTest(label):
                bundle, maps = make()
                checks, fails = self.failing_checks(bundle, maps)
                self.assertEqual(checks, [expected], fails)

    def without_plist_key(self, key):
        bundle = self.copy("plist")
        path = os.path.join(bundle, "Contents", "Info.plist")
        with open(path, "rb") as f:
            plist = plistlib.load(f)
        del plist[key]
        with open(path, "wb") as f:
            plistlib.dump(plist, f)
        return bundle


if __name__ == "__main__":
    unittest.main()
