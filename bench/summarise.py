#!/usr/bin/env python3
"""Condenses the JSON of `ffgl-host bench --passes ... --json FILE` into one
Markdown table per run: per configuration the composite-only and step frame,
each pass, their ratios to the reference passes and the GL calls per frame,
then the growth slopes. Usage: bench/summarise.py RUN.json [RUN.json ...]"""

import json
import sys


def ms(spread):
    return spread["median"] if spread and spread.get("n") else None


def fmt(v, digits=3):
    if v is None:
        return "-"
    a = abs(v)
    return f"{v:.0f}" if a >= 100 else f"{v:.1f}" if a >= 10 else f"{v:.2f}" if a >= 1 else f"{v:.{digits}f}"


def ratios(r):
    if not r:
        return "-"
    return f"{fmt(r.get('copy'))} / {fmt(r.get('thirteen_reads'))}"


def summarise(path, wanted):
    j = json.load(open(path))
    print(f"### {path}: {j['cores']} cores, {j['renderer']}, mode {j['mode']}\n")
    print("| configuration | flakes | composite-only ms (x copy / x 13) | step ms (x copy / x 13) "
          "| GL calls c/s | passes ms (x copy / x 13) |")
    print("|---|---|---|---|---|---|")
    passes = {}
    for p in j.get("passes", []):
        passes.setdefault(p["config"], []).append(p)
    for c in j["configs"]:
        if not wanted(c):
            continue
        comp, step = c["composite_only"], c["step"]
        cells = []
        for p in passes.get(c["label"], []):
            if p["pass"].startswith("frame:"):
                continue
            cells.append(f"{p['pass']} {fmt(ms(p['frame_ms']))} ({ratios(p.get('ratio_to_reference'))})")
        print(f"| {c['label']} | {c['flakes']} | {fmt(ms(comp['frame_ms']))} ({ratios(comp['ratio_to_reference'])}) "
              f"| {fmt(ms(step['frame_ms']))} ({ratios(step['ratio_to_reference'])}) "
              f"| {comp['gl_calls_max']}/{step['gl_calls_max']} | {'; '.join(cells)} |")
    print("\n| growth | slope | intercept ms | r2 |")
    print("|---|---|---|---|")
    for g in j.get("growth", []):
        if not g.get("valid", True) or not g["points"]["x"]:
            continue
        per = 1000.0 if g["x"] == "flakes" else 1.0e6
        unit = "ms / 1000 flakes" if g["x"] == "flakes" else "ms / megapixel"
        print(f"| {g['name']} | {g['slope_ms_per_unit'] * per:.4f} {unit} | {g['intercept_ms']:.2f} | {g['r2']:.3f} |")
    for n in j.get("notes", []):
        if "heap allocations" not in n or "0.00" not in n:
            print(f"\n- {n}")
    print()


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    def wanted(c):
        return c["group"] == "max" or (c["group"] == "looks" and c["height"] >= 1080)
    for path in sys.argv[1:]:
        summarise(path, wanted)
    return 0


if __name__ == "__main__":
    sys.exit(main())
