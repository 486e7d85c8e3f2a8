#!/usr/bin/python3
"""The economy as a picture: lets the bots play and draws what happened.

    tools/balance/report.py --hours 3 --seeds 3            # runs the bots, writes balance-report.html
    tools/balance/report.py --from-logs DIR --out x.html   # draws logs kept by an earlier --logs DIR

Every bot (greedy, random, idle) plays each seed headless for the game hours asked, writing one
JSON line per game minute (clinic --bot-log). The page holds SVG plots drawn by matplotlib
(Debian's python3-matplotlib: ./setup.sh --balance installs it) and needs nothing else to open.
"""
import argparse
import concurrent.futures
import html
import io
import json
import os
import pathlib
import subprocess
import sys
import tempfile

try:
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
except ImportError:
    sys.exit("report.py: matplotlib is missing; ./setup.sh --balance installs Debian's python3-matplotlib")

ROOT = pathlib.Path(__file__).resolve().parents[2]
BOTS = ("greedy", "random", "idle")
BOT_COLOURS = {"greedy": "#d1495b", "random": "#2e86ab", "idle": "#8c8c8c"}
SEED_STYLES = ("-", "--", ":", "-.")
LEVEL_COLOURS = ("#fde0c5", "#facba6", "#f8b58b", "#f59e72", "#f2855d", "#ef6a4c", "#eb4a40", "#c0305e", "#7c1d6f")
MILESTONES = (
    ("firstMerge", "first merge"),
    ("firstLevel5", "first level 5"),
    ("firstLevel9", "first level 9"),
    ("scene2Affordable", "clinic 2 affordable"),
    ("scene2Unlocked", "clinic 2 unlocked"),
    ("firstFullBoard", "first full board"),
)


def run_bot(clinic, bot, seed, seconds, ad_seconds, folder):
    log = folder / f"{bot}-{seed}.jsonl"
    save = folder / f"{bot}-{seed}.db"
    for stale in (save, pathlib.Path(f"{save}-wal"), pathlib.Path(f"{save}-shm"), log):
        stale.unlink(missing_ok=True)
    cmd = [str(clinic), "--headless", "--bot", bot, "--seed", str(seed), "--seconds", str(seconds),
           "--ad-seconds", str(ad_seconds), "--save", str(save), "--bot-log", str(log), "--log-level", "error"]
    done = subprocess.run(cmd, capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError(f"{' '.join(cmd)} exited with {done.returncode}:\n{done.stderr[-2000:]}")
    return bot, seed, done.stderr.count("[error]")


def read_logs(folder):
    runs = {}
    for log in sorted(folder.glob("*.jsonl")):
        bot, _, seed = log.stem.rpartition("-")
        if bot not in BOTS or not seed.isdigit():
            continue
        lines = [json.loads(l) for l in log.read_text().splitlines() if l.strip()]
        if lines:
            runs[(bot, int(seed))] = lines
    return runs


def svg(fig):
    out = io.StringIO()
    fig.savefig(out, format="svg", bbox_inches="tight")
    plt.close(fig)
    text = out.getvalue()
    return text[text.index("<svg"):]  # drop the XML prologue: the page is HTML


def hours(lines):
    return [l["t"] / 3600 for l in lines]


def money_figure(runs):
    fig, (top, bottom) = plt.subplots(2, 1, figsize=(10, 7.5), sharex=True)
    for (bot, seed), lines in sorted(runs.items()):
        style = dict(color=BOT_COLOURS[bot], linestyle=SEED_STYLES[(seed - 1) % len(SEED_STYLES)], linewidth=1.3)
        label = f"{bot}, seed {seed}"
        money = [l["money"] if l["money"] > 0 else float("nan") for l in lines]
        speed = [l["incomeSpeed"] if l["incomeSpeed"] > 0 else float("nan") for l in lines]
        top.plot(hours(lines), money, label=label, **style)
        bottom.plot(hours(lines), speed, label=label, **style)
    top.set_yscale("log")
    bottom.set_yscale("log")
    top.set_ylabel("money of the current clinic")
    bottom.set_ylabel("income speed (per second)")
    bottom.set_xlabel("game hours")
    top.set_title("Money and income speed (a drop is a clinic unlocked and entered)")
    for ax in (top, bottom):
        ax.grid(True, which="major", alpha=0.3)
    top.legend(fontsize=7, ncol=3, loc="lower right")
    return fig


def levels_figure(runs):
    bots = [b for b in BOTS if any(k[0] == b for k in runs)]
    fig, axes = plt.subplots(len(bots), 1, figsize=(10, 2.8 * len(bots)), sharex=True, squeeze=False)
    for ax, bot in zip(axes[:, 0], bots):
        seeds = sorted(s for b, s in runs if b == bot)
        lines = runs[(bot, seeds[0])]
        counts = [[l["levels"][lv] for l in lines] for lv in range(9)]
        ax.stackplot(hours(lines), counts, colors=LEVEL_COLOURS, labels=[f"level {lv + 1}" for lv in range(9)],
                     step="post")
        ax.set_ylabel("needles")
        ax.set_title(f"{bot}, seed {seeds[0]}: needles by level in the current clinic", fontsize=10)
        ax.set_ylim(0, max(max(l["slots"] for l in lines), 1))
    axes[0, 0].legend(fontsize=7, ncol=9, loc="upper center", bbox_to_anchor=(0.5, 1.35))
    axes[-1, 0].set_xlabel("game hours")
    return fig


def treatment_figure(runs):
    fig, ax = plt.subplots(figsize=(10, 3.6))
    bins = [0, 30, 45, 60, 75, 90, 120, 180, 300, 600, 1200, 3600]
    for bot in BOTS:
        lengths = [x for (b, _), lines in runs.items() if b == bot for l in lines for x in l["treatmentSeconds"]]
        if lengths:
            ax.hist(lengths, bins=bins, histtype="step", linewidth=1.8, color=BOT_COLOURS[bot],
                    label=f"{bot} ({len(lengths)} treatments)")
        elif any(b == bot for b, _ in runs):
            ax.plot([], [], color=BOT_COLOURS[bot], label=f"{bot} (no treatment finished)")
    ax.set_xscale("log")
    ax.set_xticks(bins[1:])
    ax.set_xticklabels([str(b) for b in bins[1:]])
    ax.set_xlabel("treatment length, game seconds (from lying down to getting up)")
    ax.set_ylabel("treatments")
    ax.set_title("Treatment lengths, every seed")
    ax.legend(fontsize=8)
    return fig


def ads_figure(runs):
    fig, (left, right) = plt.subplots(1, 2, figsize=(10, 3.4))
    names, per_hour, boost, ads = [], [], [], []
    for (bot, seed), lines in sorted(runs.items()):
        last = lines[-1]
        names.append(f"{bot} {seed}")
        per_hour.append(last["ads"] / max(last["t"] / 3600, 1e-9))
        earned = last["earned"] or float("nan")
        boost.append(100 * last["earnedBoost"] / earned)
        ads.append(100 * last["earnedAds"] / earned)
    colours = [BOT_COLOURS[n.split()[0]] for n in names]
    left.bar(names, per_hour, color=colours)
    left.set_title("Rewarded ads watched per game hour", fontsize=10)
    left.tick_params(axis="x", rotation=60, labelsize=7)
    right.bar(names, boost, color=colours, label="boost (triple speed)")
    right.bar(names, ads, bottom=boost, color=colours, alpha=0.45, hatch="//", label="ad money rewards")
    right.set_title("Share of all money earned that came from ads, %", fontsize=10)
    right.tick_params(axis="x", rotation=60, labelsize=7)
    right.legend(fontsize=7)
    return fig


def clock(seconds):
    if seconds is None:
        return "&mdash;"
    m, s = divmod(int(round(seconds)), 60)
    return f"{m // 60}:{m % 60:02d}:{s:02d}" if m >= 60 else f"{m}:{s:02d}"


def milestone_table(runs):
    head = "".join(f"<th>{html.escape(label)}</th>" for _, label in MILESTONES)
    rows = []
    for (bot, seed), lines in sorted(runs.items(), key=lambda kv: (BOTS.index(kv[0][0]), kv[0][1])):
        reached = lines[-1]["milestones"]
        cells = "".join(f"<td>{clock(reached.get(key))}</td>" for key, _ in MILESTONES)
        rows.append(f"<tr><th>{bot}</th><td>{seed}</td>{cells}</tr>")
    return f"<table><tr><th>bot</th><th>seed</th>{head}</tr>{''.join(rows)}</table>"


def share(part, whole):
    return f"{100 * part / whole:.0f} %" if whole > 0 else "&mdash;"


def summary_table(runs):
    rows = []
    for (bot, seed), lines in sorted(runs.items(), key=lambda kv: (BOTS.index(kv[0][0]), kv[0][1])):
        last = lines[-1]
        rows.append(
            f"<tr><th>{bot}</th><td>{seed}</td><td>{last['t'] / 3600:.1f}</td><td>{last['treatments']}</td>"
            f"<td>{clock(last['longestTreatment'])}</td><td>{last['ads']}</td>"
            f"<td>{share(last['earnedBoost'], last['earned'])}</td><td>{share(last['earnedAds'], last['earned'])}</td>"
            f"<td>{last['scene']}</td><td>{last['errors']}</td></tr>")
    return ("<table><tr><th>bot</th><th>seed</th><th>game hours</th><th>treatments</th><th>longest</th>"
            "<th>ads watched</th><th>money from boosts</th><th>money from ad rewards</th><th>clinic at the end</th>"
            f"<th>error lines</th></tr>{''.join(rows)}</table>")


def page(runs, note):
    figures = [
        ("Money and income", money_figure(runs)),
        ("Needle levels", levels_figure(runs)),
        ("Ads", ads_figure(runs)),
        ("Treatment lengths", treatment_figure(runs)),
    ]
    body = [f"<h1>Needle Clinic: balance report</h1><p>{html.escape(note)}</p>",
            "<h2>Milestones (game time, h:mm:ss)</h2>", milestone_table(runs),
            "<h2>Each run</h2>", summary_table(runs)]
    for title, fig in figures:
        body.append(f"<h2>{html.escape(title)}</h2><figure>{svg(fig)}</figure>")
    style = ("body{font-family:sans-serif;max-width:1100px;margin:2em auto;color:#222}"
             "table{border-collapse:collapse;margin:0.5em 0 1.5em}td,th{border:1px solid #ccc;padding:3px 8px;"
             "text-align:right;font-size:13px}th{background:#f4f4f4}figure{margin:0}svg{max-width:100%;height:auto}")
    return (f"<!DOCTYPE html><html><head><meta charset='utf-8'><title>Needle Clinic balance</title>"
            f"<style>{style}</style></head><body>{''.join(body)}</body></html>\n")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--hours", type=float, default=3.0, help="game hours each bot plays (default 3)")
    ap.add_argument("--seeds", type=int, default=3, help="seeds 1..N for each bot (default 3)")
    ap.add_argument("--bots", default=",".join(BOTS), help="which bots, comma separated")
    ap.add_argument("--ad-seconds", type=float, default=5.0, help="length of a rewarded ad (default 5, as in a window)")
    ap.add_argument("--clinic", default=str(ROOT / "build-test" / "clinic"), help="the clinic binary")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2, help="runs at a time")
    ap.add_argument("--logs", help="keep the minute logs in this folder (default: a temporary one)")
    ap.add_argument("--from-logs", help="draw the logs of this folder instead of running the bots")
    ap.add_argument("--out", default="balance-report.html", help="the page to write")
    ap.add_argument("--png", help="also write the money plot as a PNG here")
    args = ap.parse_args()

    with tempfile.TemporaryDirectory() as scratch:
        if args.from_logs:
            folder = pathlib.Path(args.from_logs)
        else:
            bots = [b.strip() for b in args.bots.split(",") if b.strip()]
            for b in bots:
                if b not in BOTS:
                    sys.exit(f"report.py: --bots: '{b}' is not one of {', '.join(BOTS)}")
            if not os.access(args.clinic, os.X_OK):
                sys.exit(f"report.py: no clinic binary at {args.clinic}: build it first (or give --clinic)")
            folder = pathlib.Path(args.logs or scratch)
            folder.mkdir(parents=True, exist_ok=True)
            seconds = round(args.hours * 3600)
            with concurrent.futures.ThreadPoolExecutor(max_workers=max(args.jobs, 1)) as pool:
                jobs = [pool.submit(run_bot, args.clinic, b, s, seconds, args.ad_seconds, folder)
                        for b in bots for s in range(1, args.seeds + 1)]
                for job in concurrent.futures.as_completed(jobs):
                    bot, seed, errors = job.result()
                    print(f"report.py: {bot} seed {seed} played, {errors} error lines", file=sys.stderr)
        runs = read_logs(folder)
        if not runs:
            sys.exit(f"report.py: no bot logs in {folder}")
        longest = max(l[-1]["t"] for l in runs.values()) / 3600
        note = (f"{len(runs)} runs of up to {longest:.1f} game hours, played headless by the bots through the HUD "
                f"(clinic --bot), rewarded ads {args.ad_seconds:g} s long. Each line of the logs is one game minute.")
        pathlib.Path(args.out).write_text(page(runs, note))
        if args.png:
            money_figure(runs).savefig(args.png, dpi=80, bbox_inches="tight")
        print(f"report.py: wrote {args.out}", file=sys.stderr)


if __name__ == "__main__":
    main()
