#!/usr/bin/env python3
"""Plays trelvado-sim over copies of the assets with some values changed and prints the figures.

Each variant is a list of overrides KEY=VALUE. KEY is the file stem (ball, bodies, scene), then
the path into the file with dots; an entry written as {"value": ..., "why": ...} takes the value
itself. A list of body parts is entered by part name, with shell wildcards:
bodies.body.parts[LowerLeg_*].size. VALUE is JSON (0.3, [0, 1.2, 1.7], true).

  scripts/tune_sweep.py -v "ball.radius=0.3" -v "ball.radius=0.3 ball.mass=0.6"
  scripts/tune_sweep.py --grid "ball.drag=0.3|0.5|0.8" --grid "ball.mass=0.6|0.8"
  scripts/tune_sweep.py -v "" --onep skilled,idle,beat:0.5 --onep-matches 100
  scripts/tune_sweep.py -v "ball.radius=0.3" --pickups --check 1-20

The first column is the variant's overrides; the empty variant is the base itself.
"""

import argparse
import fnmatch
import itertools
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
STEP = re.compile(r"([^.\[\]]+)(?:\[([^\]]+)\])?")


def split_key(key):
    """'bodies.body.parts[Lower*].size' -> ('bodies', [('body', None), ('parts', 'Lower*'), ...])."""
    stem, _, rest = key.partition(".")
    steps = []
    for m in STEP.finditer(rest):
        steps.append((m.group(1), m.group(2)))
    return stem, steps


def reach(node, steps):
    """Every node the steps lead to; NAME[PATTERN] enters a list of parts by part name."""
    nodes = [node]
    for name, pick in steps:
        nxt = []
        for n in nodes:
            if name not in n:
                raise KeyError(name)
            child = n[name]
            if pick is None:
                nxt.append(child)
            else:
                hit = [c for c in child if fnmatch.fnmatchcase(c.get("part", ""), pick)]
                if not hit:
                    raise KeyError(f"{name}[{pick}]")
                nxt += hit
        nodes = nxt
    return nodes


def assign(data, steps, value):
    *head, (last, pick) = steps
    if pick is not None:
        raise KeyError(f"{last}[{pick}] (name a field of the part)")
    for h in reach(data, head):
        if last not in h:
            h[last] = {"value": value, "why": "swept"}
        elif isinstance(h[last], dict) and "value" in h[last]:
            h[last]["value"] = value
        else:
            h[last] = value


def parse_overrides(text):
    out = []
    for item in text.split():
        key, sep, raw = item.partition("=")
        if not sep:
            sys.exit(f"override '{item}' has no '='")
        out.append((key, json.loads(raw)))
    return out


def make_assets(base, overrides, into):
    shutil.copytree(base, into, dirs_exist_ok=True)
    files = {}
    for key, value in overrides:
        stem, steps = split_key(key)
        if stem not in files:
            with open(os.path.join(into, stem + ".json")) as f:
                files[stem] = json.load(f)
        try:
            assign(files[stem], steps, value)
        except KeyError as e:
            sys.exit(f"{key}: no entry {e}")
    for stem, data in files.items():
        with open(os.path.join(into, stem + ".json"), "w") as f:
            json.dump(data, f, indent=2)


def run_sim(sim, assets, args):
    env = dict(os.environ, TRELVADO_ASSETS_DIR=assets)
    p = subprocess.run([sim] + args, env=env, capture_output=True, text=True)
    if p.returncode not in (0, 1):
        sys.exit(f"trelvado-sim {' '.join(args)} failed ({p.returncode}): {p.stderr.strip()}")
    return p.returncode, p.stdout


def pct(x):
    return "-" if x is None else f"{100 * x:.1f}"


def num(x, f="{:.2f}"):
    return "-" if x is None else f.format(x)


def cpu_row(s):
    blue = s["blue_wins"] / max(1, s["decided"])
    return [pct(blue), num(s["median_match_seconds"], "{:.1f}"), pct(s["own_goal_share"]),
            pct(s["air_goal_share"]), str(s["header_goals"]), num(s["outs_per_match"]),
            num(s["head_stuns_per_match"]), num(s["kickoff_first_touch_median_s"]),
            pct(s["ball_above_1m_share"]), pct(s["ball_above_2m_share"]),
            num(s["falls_per_match"], "{:.1f}"), str(s["faults"])]


CPU_HEAD = ["blue%", "med_s", "own%", "air%", "hdr", "outs", "stuns", "ko_s", ">1m%", ">2m%", "falls",
            "faults"]


def parse_seeds(text):
    seeds = []
    for part in text.split(","):
        lo, _, hi = part.partition("-")
        seeds += list(range(int(lo), int(hi or lo) + 1))
    return seeds


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    ap.add_argument("-v", "--variant", action="append", default=[],
                    help="space-separated overrides KEY=VALUE (\"\" is the base)")
    ap.add_argument("--grid", action="append", default=[],
                    help="KEY=V1|V2|...: every combination of the grids is a variant")
    ap.add_argument("--base", default=os.path.join(ROOT, "assets"), help="assets to start from")
    ap.add_argument("--sim", default=os.path.join(ROOT, "build", "bin", "trelvado-sim"))
    ap.add_argument("--matches", type=int, default=300, help="computer matches (0: none)")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=8)
    ap.add_argument("--onep", default="", help="one-player policies, comma-separated")
    ap.add_argument("--onep-matches", type=int, default=100)
    ap.add_argument("--pickups", action="store_true",
                    help="also 50 matches with power-ups on: pick-up kinds taken")
    ap.add_argument("--check", default="", help="physics-check seeds, e.g. 1-20")
    a = ap.parse_args()

    variants = [parse_overrides(v) for v in a.variant]
    if a.grid:
        axes = []
        for g in a.grid:
            key, _, vals = g.partition("=")
            axes.append([(key, json.loads(v)) for v in vals.split("|")])
        variants += [list(c) for c in itertools.product(*axes)]
    if not variants:
        variants = [[]]
    policies = [p for p in a.onep.split(",") if p]

    head = ["variant"]
    if a.matches:
        head += CPU_HEAD
    head += [p for p in policies]
    if a.pickups:
        head += ["kinds"]
    if a.check:
        head += ["check"]
    print("\t".join(head), flush=True)
    for v in variants:
        label = " ".join(f"{k}={json.dumps(x, separators=(',', ':'))}" for k, x in v) or "(base)"
        with tempfile.TemporaryDirectory(prefix="tune_") as tmp:
            make_assets(a.base, v, tmp)
            row = [label]
            common = ["--seed", str(a.seed), "--powerups", "off", "--json", "--jobs", str(a.jobs)]
            if a.matches:
                _, out = run_sim(a.sim, tmp, ["--matches", str(a.matches)] + common)
                row += cpu_row(json.loads(out))
            for p in policies:
                _, out = run_sim(a.sim, tmp, ["--mode", "1p", "--policy", p, "--matches",
                                              str(a.onep_matches)] + common)
                s = json.loads(out)
                row.append(pct(s["blue_wins"] / max(1, s["matches"])))
            if a.pickups:
                _, out = run_sim(a.sim, tmp, ["--matches", "50", "--seed", str(a.seed),
                                              "--powerups", "on", "--json", "--jobs", str(a.jobs)])
                row.append(str(json.loads(out)["powerup_kinds_taken"]))
            if a.check:
                failed = []
                for seed in parse_seeds(a.check):
                    rc, out = run_sim(a.sim, tmp, ["--physics-check", "--seed", str(seed), "--json"])
                    if rc:
                        failed.append(f"{seed}:{json.loads(out).get('first_fault', '?')}")
                row.append("ok" if not failed else "FAIL " + ",".join(failed))
        print("\t".join(row), flush=True)


if __name__ == "__main__":
    main()
