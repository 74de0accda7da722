#!/usr/bin/env bash
# The Linux side of the Windows comparisons, made at test time from the Linux
# build: its tool's description of its module, then an offline render of each
# look given (640x360, 60 fps, 120 frames, over black, Credit on) into
# OUT/look-N, N counting from 0.
set -euo pipefail
tool="$1"
module="$2"
out="$3"
shift 3
for f in "$tool" "$module"; do
    [[ -f "$f" ]] || { echo "linux-reference: no $f: build the Linux tree first and name it in LINUX_BUILD_DIR" >&2; exit 1; }
done
rm -rf "$out"
mkdir -p "$out"
"$tool" info --json "$module" >"$out/info.json"
n=0
for look in "$@"; do
    "$tool" render "$module" --size 640x360 --fps 60 --frames 120 --offline --background black \
        --set "Look=$look" --set Credit=on --out "$out/look-$n" >/dev/null
    n=$((n + 1))
done
