#!/bin/sh
# Runs one test command on a private Xvfb. xvfb-run -a looks for a free display
# number without a lock of its own, so our callers queue on this one, and the
# search starts at a number of this process's own, away from other users' 99.
start=$((200 + $$ % 500))
exec flock "${TMPDIR:-/tmp}/zelsnow-xvfb.lock" xvfb-run -a -n "$start" -s "-screen 0 64x64x24" "$@"
