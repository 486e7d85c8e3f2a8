#!/bin/sh
# A soak run (a benchmark, not a test): the greedy and the random bot each play 10 game hours
# headless, side by side, and the figures that must not grow after the first hour are compared.
#
#   bench/soak.sh [HOURS] [CLINIC]     defaults: 10 and build-test/clinic; SOAK_DIR keeps the logs
#
# Prints, per bot: error lines (stderr and log), headless frames per second, and hour by hour the
# resident memory, live scene objects, tweens, routines and pooled objects, the save file and its
# journal. It fails on an error line, or on memory or a count that still grows by more than 1 %
# in the last fifth of the run without a new asset in the object pool (the pool keeps a copy of
# each customer look it has met, and random play meets them slowly).
set -eu
cd "$(dirname "$0")/.."
HOURS=${1:-10}
CLINIC=${2:-build-test/clinic}
OUT=${SOAK_DIR:-$(mktemp -d /tmp/clinic-soak-XXXXXX)}
mkdir -p "$OUT"
[ -x "$CLINIC" ] || { echo "soak: no clinic binary at $CLINIC: build it first" >&2; exit 2; }
echo "soak: $HOURS game hours of greedy and random play, logs in $OUT" >&2
pids=""
for bot in greedy random; do
  # A folder each: the analytics file sits beside the save.
  rm -rf "${OUT:?}/$bot"
  mkdir -p "$OUT/$bot"
  "$CLINIC" --headless --bot "$bot" --seed 1 --seconds $((HOURS * 3600)) --save "$OUT/$bot/save.db" \
    --bot-log "$OUT/$bot.jsonl" --log-level warning 2>"$OUT/$bot.err" &
  pids="$pids $!"
done
status=0
for pid in $pids; do wait "$pid" || status=$?; done
[ "$status" -eq 0 ] || echo "soak: a run exited with $status" >&2

python3 - "$OUT" "$HOURS" <<'EOF'
import json, pathlib, sys

out, hours = pathlib.Path(sys.argv[1]), int(sys.argv[2])
COUNTS = ("objects", "tweens", "routines", "pooled")
verdict = 0

def at(lines, hour):
    return min(lines, key=lambda l: abs(l["t"] - hour * 3600))

def peak(lines, key, first, last):
    return max(l[key] for l in lines if first * 3600 - 1 <= l["t"] <= last * 3600 + 1)

def growth(a, b):
    return 0.0 if a == b else (float("inf") if a == 0 else 100.0 * (b - a) / a)

for bot in ("greedy", "random"):
    lines = [json.loads(l) for l in (out / f"{bot}.jsonl").read_text().splitlines() if l.strip()]
    minutes = [l for l in lines if not l.get("last")]
    one, end = at(minutes, 1), at(minutes, hours)
    stderr_errors = (out / f"{bot}.err").read_text().count("[error]")
    wall_fps = end["frames"] / end["wallSeconds"] if end["wallSeconds"] else 0
    cpu_fps = end["frames"] / end["cpuSeconds"] if end.get("cpuSeconds") else 0
    print(f"== {bot}: {end['t'] / 3600:.1f} game hours in {end['wallSeconds']:.0f} s: {wall_fps:,.0f} frames a second "
          f"headless ({cpu_fps:,.0f} a second of processor time); {end['treatments']} treatments, clinic "
          f"{end['scene']}, the longest treatment {end['longestTreatment']:.0f} s")
    print(f"   error lines: {stderr_errors} on stderr, {lines[-1]['errors']} counted by the log")
    verdict |= stderr_errors != 0 or lines[-1]["errors"] != 0
    # Counts rise and fall with what is on screen: each hour is shown by its peak.
    print(f"   {'hour':>4} {'memory MB':>10} {'objects':>8} {'tweens':>7} {'routines':>9} {'pooled':>7}"
          f" {'assets':>7} {'save KB':>8} {'journal KB':>11}   (counts: the hour's peak)")
    for h in range(1, hours + 1):
        l = at(minutes, h)
        c = [peak(minutes, k, h - 1, h) for k in COUNTS]
        print(f"   {h:4} {l['rssBytes'] / 2**20:10.1f} {c[0]:8} {c[1]:7} {c[2]:9} {c[3]:7} {l.get('poolAssets', 0):7}"
              f" {l['saveBytes'] / 1024:8.0f} {l['walBytes'] / 1024:11.0f}")
    # A leak grows on; a cache that fills (a pooled model for each customer look seen, which
    # random play, with few customers, takes hours to meet) stops. So the verdict is on the last
    # fifth of the run.
    half = max(hours - max(hours // 5, 1), 1)
    checks = [("memory", at(minutes, half)["rssBytes"], end["rssBytes"])]
    checks += [(k, peak(minutes, k, half - 1, half), peak(minutes, k, hours - 1, hours)) for k in COUNTS]
    # The pool copies an asset the first time it is asked for (a customer look not met before):
    # growth that comes with a new asset is the pool filling, growth without one is a leak.
    new_assets = end.get("poolAssets", 0) - at(minutes, half).get("poolAssets", 0)
    for name, a, b in checks:
        g = growth(a, b)
        if g > 1.0 and new_assets > 0:
            print(f"   filling: {name} from {a:,} at hour {half} to {b:,} at hour {hours} ({g:.1f} %), "
                  f"with {new_assets} asset(s) pooled for the first time")
        elif g > 1.0:
            verdict = 1
            print(f"   GROWS: {name} from {a:,} at hour {half} to {b:,} at hour {hours} ({g:.1f} %)")
    print(f"   hour 1 -> hour {hours}: memory {growth(one['rssBytes'], end['rssBytes']):+.1f} %, objects "
          f"{growth(peak(minutes, 'objects', 0, 1), peak(minutes, 'objects', hours - 1, hours)):+.1f} %")
sys.exit(1 if verdict else 0)
EOF
[ "$status" -eq 0 ]
