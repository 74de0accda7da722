#!/bin/sh
# Runs one test command on a private Xvfb. xvfb-run -a looks for a free display
# number without a lock of its own, so parallel callers queue on this one.
exec flock "${TMPDIR:-/tmp}/zelsnow-xvfb.lock" xvfb-run -a -s "-screen 0 64x64x24" "$@"
