"""The paths the macOS tests run on, from the environment. Unset, a test is
skipped, unless ZEL_MACOS_REQUIRED is set (CI), where it is an error."""

import os
import unittest


def path(name, what):
    value = os.environ.get(name)
    if value:
        return os.path.abspath(value)
    message = "%s names no %s" % (name, what)
    if os.environ.get("ZEL_MACOS_REQUIRED"):
        raise RuntimeError(message)
    raise unittest.SkipTest(message)
