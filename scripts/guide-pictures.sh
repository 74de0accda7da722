#!/usr/bin/env bash
# The pictures of the user's guide (docs/guide.md), made from the built module
# by our own ffgl-host on the offline clock, so the same build gives the same
# bytes: each still at 36 s of plug-in time (the 28 s pre-roll of the README
# and 8 s), small tiles on black to keep the repository light. ffmpeg cuts the
# two details that only show at full size out of their frames. BUILD_DIR
# (default build) picks the build folder, OUT_DIR (default docs/images/guide)
# the folder written.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${BUILD_DIR:-build}"
out="${OUT_DIR:-docs/images/guide}"
host="$build/tools/ffgl-host"
module="$(find "$build" -name 'Zel_Snow_FREE.so' -print -quit)"
if [[ ! -x "$host" || -z "$module" ]]; then
    echo "guide-pictures: build ffgl-host and Zel_Snow_FREE first (cmake --build $build)" >&2
    exit 1
fi
if ! command -v ffmpeg >/dev/null; then
    echo "guide-pictures: ffmpeg is needed for the two detail crops (Debian: apt-get install ffmpeg)" >&2
    exit 1
fi
mkdir -p "$out"
at=36

# still NAME SIZE Name=Value...: one picture on black.
still() {
    local name="$1" size="$2"
    shift 2
    local sets=()
    for s in "$@"; do
        sets+=(--set "$s")
    done
    "$host" render "$module" --size "$size" --fps 20 --set Background=Black "${sets[@]}" --overwrite \
        --still "$out/$name.png" --at "$at" >/dev/null
}

# crop NAME SIZE W:H:X:Y Name=Value...: a detail of a larger frame.
crop() {
    local name="$1" size="$2" area="$3"
    shift 3
    local whole
    whole="$(mktemp --suffix=.png)"
    local sets=()
    for s in "$@"; do
        sets+=(--set "$s")
    done
    "$host" render "$module" --size "$size" --fps 20 --set Background=Black "${sets[@]}" --overwrite \
        --still "$whole" --at "$at" >/dev/null
    ffmpeg -v error -y -i "$whole" -vf "crop=$area" -frames:v 1 "$out/$name.png"
    rm -f "$whole"
}

tile=160x90
jobs=()
still depth-blur-0 $tile "Look=Gentle Dora" "Depth Blur=0" & jobs+=($!)
still depth-blur-05 $tile "Look=Gentle Dora" "Depth Blur=0.5" & jobs+=($!)
still depth-blur-1 $tile "Look=Gentle Dora" "Depth Blur=1" & jobs+=($!)
still size-0 $tile "Look=Bokeh Flakes" "Size=0" & jobs+=($!)
still size-05 $tile "Look=Bokeh Flakes" "Size=0.5" & jobs+=($!)
still size-1 $tile "Look=Bokeh Flakes" "Size=1" & jobs+=($!)
for j in "${jobs[@]}"; do wait "$j"; done
jobs=()
still wind-left $tile "Look=Blizzard" "Wind=-1" & jobs+=($!)
still wind-0 $tile "Look=Blizzard" "Wind=0" & jobs+=($!)
still wind-right $tile "Look=Blizzard" "Wind=1" & jobs+=($!)
still amount-025 $tile "Look=Heavy Dora" "Amount=0.25" & jobs+=($!)
still amount-1 $tile "Look=Heavy Dora" "Amount=1" & jobs+=($!)
still speed-0 $tile "Look=Blizzard" "Speed=0" & jobs+=($!)
for j in "${jobs[@]}"; do wait "$j"; done
jobs=()
still speed-1 $tile "Look=Blizzard" "Speed=1" & jobs+=($!)
still brightness-025 $tile "Look=Gentle Dora" "Brightness=0.25" & jobs+=($!)
still brightness-1 $tile "Look=Gentle Dora" "Brightness=1" & jobs+=($!)
still colour $tile "Look=Gentle Dora" "Colour=0.55" "Colour G=0.8" "Colour B=1" & jobs+=($!)
crop credit 1280x720 320:90:960:630 "Look=Gentle Dora" "Credit=on" & jobs+=($!)
crop sparkle 1920x1080 320:180:800:450 "Look=Sparkle Dora" & jobs+=($!)
for j in "${jobs[@]}"; do wait "$j"; done
"$host" gallery "$module" --tile $tile --preroll 28 --overwrite --out "$out/looks.png" >/dev/null
du -ch "$out"/*.png | tail -1
