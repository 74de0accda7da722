#!/usr/bin/env bash
# still and crop are called through run, which shellcheck cannot follow.
# shellcheck disable=SC2317
# Every picture in docs/images, made from the built module by our own
# ffgl-host on the offline clock, so the same build gives the same pixels:
# the README's sheet of the looks and its two stills, and the user's guide's
# pictures (docs/guide.md). Each still is at 36 s of plug-in time (the 28 s
# pre-roll of the README and 8 s); the guide's are small tiles on black to
# keep the repository light, and ffmpeg cuts the two details that only show
# at full size out of their frames. docs/images/view.png is a screenshot of
# the viewer's window, on the offline clock under a virtual X server (xvfb-run),
# over docs/images/view-background.png: a gradient made with ffmpeg, an input
# kept as committed and not made here.
#
#   bash scripts/pictures.sh          writes docs/images
#   bash scripts/pictures.sh --check  makes them in a temporary folder and fails
#                                     when one differs in pixels from the
#                                     committed picture (PNG bytes may differ)
#
# BUILD_DIR (default build) picks the build folder, OUT_DIR (default
# docs/images) the folder written without --check.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${BUILD_DIR:-build}"
committed=docs/images
check=0
if [[ "${1:-}" == "--check" ]]; then
    check=1
elif [[ $# -gt 0 ]]; then
    echo "usage: bash scripts/pictures.sh [--check]" >&2
    exit 2
fi
host="$build/tools/ffgl-host"
module="$(find "$build" -name 'Zel_Snow_FREE.so' -print -quit)"
if [[ ! -x "$host" || -z "$module" ]]; then
    echo "pictures: build ffgl-host and Zel_Snow_FREE first (cmake --build $build)" >&2
    exit 1
fi
if ! command -v xvfb-run >/dev/null; then
    echo "pictures: xvfb-run is needed for the viewer's screenshot (Debian: apt-get install xvfb xauth)" >&2
    exit 1
fi
if ! command -v ffmpeg >/dev/null; then
    echo "pictures: ffmpeg is needed for the detail crops and the check (Debian: apt-get install ffmpeg)" >&2
    exit 1
fi
if [[ "$check" == 1 ]]; then
    out="$(mktemp -d)"
    trap 'rm -rf "$out"' EXIT
else
    out="${OUT_DIR:-$committed}"
fi
guide="$out/guide"
mkdir -p "$guide"
at=36

# still FILE SIZE Name=Value...: one picture on black.
still() {
    local file="$1" size="$2"
    shift 2
    local sets=()
    for s in "$@"; do
        sets+=(--set "$s")
    done
    "$host" render "$module" --size "$size" --fps 20 --set Background=Black "${sets[@]}" --overwrite \
        --still "$file" --at "$at" >/dev/null
}

# crop FILE SIZE W:H:X:Y Name=Value...: a detail of a larger frame.
crop() {
    local file="$1" size="$2" area="$3"
    shift 3
    local whole
    whole="$(mktemp --suffix=.png)"
    still "$whole" "$size" "$@"
    ffmpeg -nostdin -v error -y -i "$whole" -vf "crop=$area" -frames:v 1 "$file"
    rm -f "$whole"
}

# view FILE: the viewer's window with its panel, in Mesa's software OpenGL
# held to 4.1 as the viewer's tests run it.
background=docs/images/view-background.png
view() {
    xvfb-run -a -s "-screen 0 1280x720x24" env LIBGL_ALWAYS_SOFTWARE=1 MESA_GL_VERSION_OVERRIDE=4.1 \
        MESA_GLSL_VERSION_OVERRIDE=410 "$host" view "$module" --offline --fps 20 --frames 60 --size 900x520 \
        --picture "$background" --set Look=Blizzard --set Wind=0.4 --screenshot "$1" >/dev/null
}

# Every job started in the background, waited for in batches of the cores.
cores="$(nproc)"
jobs=()
run() {
    "$@" &
    jobs+=($!)
    if [[ ${#jobs[@]} -ge $cores ]]; then
        wait_all
    fi
}
wait_all() {
    local j
    for j in "${jobs[@]}"; do wait "$j"; done
    jobs=()
}

# The README's.
run "$host" gallery "$module" --preroll 28 --overwrite --out "$out/gallery.png" >/dev/null
run view "$out/view.png"
run still "$out/blizzard.png" 480x270 "Look=Blizzard"
run still "$out/bokeh-flakes.png" 480x270 "Look=Bokeh Flakes"
# The guide's.
tile=160x90
run still "$guide/depth-blur-0.png" $tile "Look=Gentle Dora" "Depth Blur=0"
run still "$guide/depth-blur-05.png" $tile "Look=Gentle Dora" "Depth Blur=0.5"
run still "$guide/depth-blur-1.png" $tile "Look=Gentle Dora" "Depth Blur=1"
run still "$guide/size-0.png" $tile "Look=Bokeh Flakes" "Size=0"
run still "$guide/size-05.png" $tile "Look=Bokeh Flakes" "Size=0.5"
run still "$guide/size-1.png" $tile "Look=Bokeh Flakes" "Size=1"
run still "$guide/wind-left.png" $tile "Look=Blizzard" "Wind=-1"
run still "$guide/wind-0.png" $tile "Look=Blizzard" "Wind=0"
run still "$guide/wind-right.png" $tile "Look=Blizzard" "Wind=1"
run still "$guide/amount-025.png" $tile "Look=Heavy Dora" "Amount=0.25"
run still "$guide/amount-1.png" $tile "Look=Heavy Dora" "Amount=1"
run still "$guide/speed-0.png" $tile "Look=Blizzard" "Speed=0"
run still "$guide/speed-1.png" $tile "Look=Blizzard" "Speed=1"
run still "$guide/brightness-025.png" $tile "Look=Gentle Dora" "Brightness=0.25"
run still "$guide/brightness-1.png" $tile "Look=Gentle Dora" "Brightness=1"
run still "$guide/colour.png" $tile "Look=Gentle Dora" "Colour=0.55" "Colour G=0.8" "Colour B=1"
run crop "$guide/credit.png" 1280x720 320:90:960:630 "Look=Gentle Dora" "Credit=on"
run crop "$guide/sparkle.png" 1920x1080 320:180:800:450 "Look=Sparkle Dora"
run "$host" gallery "$module" --tile $tile --preroll 28 --overwrite --out "$guide/looks.png" >/dev/null
wait_all

if [[ "$check" == 0 ]]; then
    du -ch "$out"/*.png "$guide"/*.png | tail -1
    exit 0
fi

# A picture's size and the MD5 of its decoded RGBA pixels.
pixels() { ffmpeg -nostdin -v error -i "$1" -frames:v 1 -pix_fmt rgba -f framemd5 - | grep -v '^#\(format\|software\)'; }
differ=0
count=0
while read -r made; do
    name="${made#"$out"/}"
    count=$((count + 1))
    if [[ ! -f "$committed/$name" ]]; then
        echo "pictures: $committed/$name is not committed" >&2
        differ=1
    elif [[ "$(pixels "$made")" != "$(pixels "$committed/$name")" ]]; then
        echo "pictures: $committed/$name differs in pixels from what the build makes (bash scripts/pictures.sh)" >&2
        differ=1
    fi
done < <(find "$out" -name '*.png' | sort)
while read -r kept; do
    name="${kept#"$committed"/}"
    if [[ "$kept" != "$background" && ! -f "$out/$name" ]]; then
        echo "pictures: $kept is made by nothing here" >&2
        differ=1
    fi
done < <(find "$committed" -name '*.png' | sort)
[[ "$differ" == 0 ]] && echo "pictures: $count pictures as committed, pixel for pixel"
exit "$differ"
