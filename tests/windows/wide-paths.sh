#!/usr/bin/env bash
# ffgl-host.exe under Wine with names in other scripts and with spaces: the
# module in such a folder (its own name too) for info, render and check, and
# every output (--out, a loop's spill, --video, --still, check --json) under such
# names. Checked from the Linux side: each file is on disk under its UTF-8
# name, and the names print unchanged. The probe's child, which gets the
# module's name on a command line of its own, finds a crashing module in such
# a folder.
# Usage: wide-paths.sh RUN TOOL MODULE CRASHING-MODULE SCRATCH
set -uo pipefail
run="$1"
tool="$2"
module="$3"
crashing="$4"
scratch="$5"
failures=0
fail() {
    echo "wide-paths: $*" >&2
    failures=$((failures + 1))
}
# The Windows spelling, Z:\... (Wine's drive for /), as a user would give it.
windows() { printf 'Z:%s' "${1//\//\\}"; }

# WHAT EXIT-CODE ARGS...: runs the tool, its output in $out and $err.
expect() {
    local what="$1" code="$2"
    shift 2
    # Files, not a pipe: the services Wine starts with a server's first
    # program inherit a pipe and hold it open after the tool has exited.
    "$run" "$tool" "$@" >"$scratch/stdout" 2>"$scratch/stderr"
    local rc=$?
    out="$(cat "$scratch/stdout")"
    err="$(grep -av '^X connection\|^XIO\|^      after' "$scratch/stderr")"
    [[ "$rc" == "$code" ]] || fail "$what: exit $rc, not $code: $out $err"
}
has() { # WHAT TEXT PART
    [[ "$2" == *"$3"* ]] || fail "$1: '$3' not in: $2"
}
file() { # WHAT PATH
    [[ -s "$2" ]] || fail "$1: no file $2 on disk"
}

rm -rf "$scratch"
mkdir -p "$scratch"
# folder|also --loop, --still, check --json and the probe's child
rows=("Jürgen|yes" "東京|yes" "with space|no")
for row in "${rows[@]}"; do
    IFS='|' read -r name all <<<"$row"
    dir="$scratch/$name"
    mkdir -p "$dir"
    dll="$dir/Zel Snow $name.dll"
    cp "$module" "$dll"

    expect "info $name" 0 info --json "$(windows "$dll")"
    has "info $name" "$out" "Zel Snow $name.dll"
    expect "missing $name" 3 info "$dir/missing $name.dll"
    has "missing $name" "$err" "no such file: $dir/missing $name.dll"

    expect "render --out $name" 0 render "$dll" --size 16x16 --frames 2 --offline --out "$dir/frames $name"
    file "render --out $name" "$dir/frames $name/frame-00001.png"
    has "render --out $name" "$out" "in $dir/frames $name"
    [[ "$all" == yes ]] || continue

    # A loop's crossfade keeps its frames in a spill file beside the frames.
    expect "render --loop $name" 0 render "$dll" --size 16x16 --fps 10 --loop 0.3 --crossfade 0.1 \
        --out "$dir/loop $name"
    file "render --loop $name" "$dir/loop $name/frame-00002.png"
    # ffmpeg.exe writes the video under its temporary name; ffprobe.exe reads it back.
    expect "render --video $name" 0 render "$dll" --size 16x16 --frames 2 --offline --codec ffv1 \
        --video "$(windows "$dir/clip $name.mkv")"
    file "render --video $name" "$dir/clip $name.mkv"
    has "render --video $name" "$out" "video $(windows "$dir/clip $name.mkv"): ffv1"
    expect "render --still $name" 0 render "$(windows "$dll")" --size 16x16 --offline --still "$dir/still $name.png"
    file "render --still $name" "$dir/still $name.png"
    expect "check --json $name" 0 check "$dll" --only default-state --json "$(windows "$dir/rows $name.json")"
    file "check --json $name" "$dir/rows $name.json"
    has "check --json $name" "$(cat "$dir/rows $name.json" 2>/dev/null)" "Zel Snow $name.dll"
    cp "$crashing" "$dir/crash $name.dll"
    expect "probe $name" 4 info "$dir/crash $name.dll"
    has "probe $name" "$err" "crash $name.dll: the module crashed when first called"
done
# Nothing under another name: every entry is one of the names above.
stray="$(find "$scratch" -mindepth 1 | grep -v -e '/Jürgen' -e '/東京' -e '/with space' -e '/stderr$' -e '/stdout$')"
[[ -z "$stray" ]] || fail "files under other names: $stray"
((failures == 0)) || exit 1
rm -rf "$scratch"
