#!/usr/bin/env bash
# The main job, for now: build the plug-in and ffgl-host, then show what a
# host sees of the plug-in (identity, capabilities, parameters).
# Temporary: a later change turns this into pictures and a video.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${BUILD_DIR:-build}"
bash scripts/setup.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target ffgl-host Zel_Snow_FREE
module="$(find "$build" -name 'Zel_Snow_FREE.so' -print -quit)"
if [[ -z "$module" ]]; then
    echo "main: Zel_Snow_FREE.so was not built" >&2
    exit 1
fi
"$build/tools/ffgl-host" info "$module"
