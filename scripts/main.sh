#!/usr/bin/env bash
# The main job: build the plug-in and ffgl-host, then show what the plug-in
# draws, rendered headless on the offline clock into OUT_DIR (default out/):
# gallery.png, a contact sheet of every look, a 4-second video of each and a
# seamless HAP Alpha loop of one. BUILD_DIR (default build) picks the build
# folder. Without ffmpeg the videos become PNG frame folders. Every picture
# shows the look as it is on stage: after a pre-roll past its start-up. Runs
# twice over the same OUT_DIR (--overwrite).
set -euo pipefail
cd "$(dirname "$0")/.."

build="${BUILD_DIR:-build}"
out="${OUT_DIR:-out}"
started=$(date +%s)
# Seconds after instantiation by which every look's mean brightness has come
# within 5 % of its long-run level (largest of the five: Bokeh Flakes, 27.4 s;
# measured with scripts/preroll.py, figures in the README), rounded up.
preroll=28

bash scripts/setup.sh
if ! command -v ffmpeg >/dev/null; then
    # shellcheck source=scripts/lib/apt.sh
    source scripts/lib/apt.sh
    echo "main: installing ffmpeg for the videos"
    # A failed update is no failure here: the install says whether it worked.
    apt_install ffmpeg ||
        echo "main: ffmpeg could not be installed; writing PNG frames instead of videos" >&2
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target ffgl-host Zel_Snow_FREE
module="$(find "$build" -name 'Zel_Snow_FREE.so' -print -quit)"
if [[ -z "$module" ]]; then
    echo "main: Zel_Snow_FREE.so was not built" >&2
    exit 1
fi
host="$build/tools/ffgl-host"
built=$(date +%s)

mkdir -p "$out"
# The pre-roll does what the gallery's default 8 s are for: one more second.
"$host" gallery "$module" --preroll "$preroll" --seconds 1 --overwrite --out "$out/gallery.png"

# The looks by name, as the plug-in lists them.
mapfile -t looks < <("$host" info --json "$module" | python3 -c '
import json, sys
for p in json.load(sys.stdin)["parameters"]:
    if p["name"] == "Look":
        for e in p["elements"]:
            print(e["name"])
')
for look in "${looks[@]}"; do
    slug="$(echo "$look" | tr '[:upper:] ' '[:lower:]-' | tr -cd 'a-z0-9-')"
    if command -v ffmpeg >/dev/null; then
        target=(--video "$out/$slug.mp4")
    else
        rm -rf "${out:?}/$slug"
        target=(--out "$out/$slug")
    fi
    echo "main: $look"
    "$host" render "$module" --size 640x360 --fps 30 --seconds 4 --preroll "$preroll" --offline \
        --set "Look=$look" --overwrite "${target[@]}"
done
if command -v ffmpeg >/dev/null; then
    echo "main: a seamless loop of Blizzard"
    "$host" render "$module" --size 640x360 --fps 30 --loop 4 --preroll "$preroll" --set "Look=Blizzard" \
        --codec hap-alpha --video "$out/blizzard-loop.mov" --overwrite
fi

finished=$(date +%s)
echo "main: build $((built - started)) s, rendering $((finished - built)) s; in $out/:"
ls -l "$out"
