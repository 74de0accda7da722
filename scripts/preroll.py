#!/usr/bin/env python3
"""How long each look takes after instantiation to settle: the pre-roll that
pictures meant to show a look (gallery, docs images, the main job's clips) use.

For every element of the Look parameter, renders SECONDS (default 120) of
plug-in time on the offline clock, keeps the colour premultiplied (the look
over black, exactly) in a lossless clip, and reads each frame's mean
brightness (R, G and B averaged over every pixel, 0 to 255), smoothed over one
second. Two readings per look:

- stays: the time after which the brightness stays within TOLERANCE (default
  5 %) of its value at 60 s, looking at the first 60 s;
- reaches: the time at which it first comes within TOLERANCE of its long-run
  level, the mean from 40 s to the end.

After the start-up the brightness keeps swinging around its long-run level
(by up to about 20 % for some looks, over tens of seconds), so "stays" ends
up near 60 s whatever the start-up did; "reaches" is when the start-up is
over. The pre-roll printed is the largest "reaches", rounded up to a whole second.

    scripts/preroll.py build/tools/ffgl-host build/plugin/Zel_Snow_FREE.so
"""

import argparse
import json
import math
import os
import subprocess
import sys
import tempfile


def looks(host, module):
    info = json.loads(subprocess.run([host, "info", "--json", module], check=True,
                                     capture_output=True, text=True).stdout)
    for p in info["parameters"]:
        if p["name"] == "Look":
            return [e["name"] for e in p["elements"]]
    sys.exit("preroll: the plug-in has no Look parameter")


def brightness(host, module, look, size, fps, seconds, folder):
    clip = os.path.join(folder, "look.mkv")
    subprocess.run([host, "render", module, "--size", f"{size[0]}x{size[1]}", "--fps", str(fps),
                    "--seconds", str(seconds), "--offline", "--set", f"Look={look}", "--codec", "ffv1",
                    "--premultiplied", "--overwrite", "--video", clip], check=True, capture_output=True)
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", clip, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                         check=True, capture_output=True).stdout
    frame = size[0] * size[1] * 3
    return [sum(raw[i:i + frame]) / frame for i in range(0, len(raw) - frame + 1, frame)]


def settled(values, fps, tolerance):
    window = max(1, round(fps))
    smooth = [sum(values[max(0, i - window + 1):i + 1]) / (i + 1 - max(0, i - window + 1))
              for i in range(len(values))]
    at60 = smooth[min(len(smooth), 60 * window) - 1]
    last_out = -1
    for i, v in enumerate(smooth[:60 * window]):
        if abs(v - at60) > tolerance * at60:
            last_out = i
    tail = smooth[40 * window:] or smooth[-1:]
    level = sum(tail) / len(tail)
    reaches = next((i for i, v in enumerate(smooth) if abs(v - level) <= tolerance * level), len(smooth))
    return {"stays": (last_out + 1) / fps, "reaches": reaches / fps, "first": smooth[window - 1],
            "at60": at60, "level": level, "low": min(tail), "high": max(tail)}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("host")
    parser.add_argument("module")
    parser.add_argument("--size", default="160x90")
    parser.add_argument("--fps", type=int, default=30)
    parser.add_argument("--seconds", type=float, default=120)
    parser.add_argument("--tolerance", type=float, default=0.05)
    args = parser.parse_args()
    size = tuple(int(v) for v in args.size.lower().split("x"))
    worst = 0.0
    with tempfile.TemporaryDirectory() as folder:
        for look in looks(args.host, args.module):
            values = brightness(args.host, args.module, look, size, args.fps, args.seconds, folder)
            r = settled(values, args.fps, args.tolerance)
            print(f"{look:14} brightness {r['first']:5.2f} in the first second, {r['at60']:5.2f} at 60 s, "
                  f"{r['level']:5.2f} long-run ({r['low']:.2f} to {r['high']:.2f}); "
                  f"stays {r['stays']:5.2f} s, reaches {r['reaches']:5.2f} s")
            worst = max(worst, r["reaches"])
    print(f"pre-roll: {math.ceil(worst):g} s (largest reaches {worst:.2f} s)")


if __name__ == "__main__":
    main()
