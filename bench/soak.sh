#!/bin/sh
# A soak run (a benchmark, not a test): the greedy and the random bot each play 10 game hours
# headless, side by side, and the figures that must not grow after the first hour are compared.
#
#   bench/soak.sh [HOURS] [CLINIC]     defaults: 10 and build-test/clinic; SOAK_DIR keeps the logs
#
# Prints, per bot: error lines (stderr and log), resident memory, live scene objects, tweens,
# routines and pooled objects at hour 1 and at the last hour (the counts also as their highest
# over the second hour and over the last hour, since they rise and fall with what is on
# screen), the save file and its journal, and headless frames per second.
set -eu
cd "$(dirname "$0")/.."
HOURS=${1:-10}
CLINIC=${2:-build-test/clinic}
OUT=${SOAK_DIR:-$(mktemp -d /tmp/clinic-soak-XXXXXX)}
mkdir -p "$OUT"
[ -x "$CLINIC" ] || { echo "soak: no clinic binary at $CLINIC: build it first" >&2; exit 2; }
echo "soak: $HOURS game hours of greedy and random play, logs in $OUT" >&2
for bot in greedy random; do
  rm -f "$OUT/$bot.db" "$OUT/$bot.db-wal" "$OUT/$bot.db-shm"
  "$CLINIC" --headless --bot "$bot" --seed 1 --seconds $((HOURS * 3600)) --save "$OUT/$bot.db" \
    --bot-log "$OUT/$bot.jsonl" --log-level warning 2>"$OUT/$bot.err" &
done
status=0
for job in $(jobs -p); do wait "$job" || status=$?; done
[ "$status" -eq 0 ] || echo "soak: a run exited with $status" >&2

python3 - "$OUT" "$HOURS" <<'EOF'
import json, pathlib, sys

out, hours = pathlib.Path(sys.argv[1]), int(sys.argv[2])
COUNTS = ("objects", "tweens", "routines", "pooled")
verdict = 0

def at(lines, hour):
    return min(lines, key=lambda l: abs(l["t"] - hour * 3600))

def peak(lines, key, first, last):
    return max(l[key] for l in lines if first * 3600 <= l["t"] <= last * 3600 + 1)

def growth(a, b):
    return 0.0 if a == b else (float("inf") if a == 0 else 100.0 * (b - a) / a)

for bot in ("greedy", "random"):
    lines = [json.loads(l) for l in (out / f"{bot}.jsonl").read_text().splitlines() if l.strip()]
    minutes = [l for l in lines if not l.get("last")]
    one, end = at(minutes, 1), at(minutes, hours)
    stderr_errors = (out / f"{bot}.err").read_text().count("[error]")
    fps = end["frames"] / end["wallSeconds"] if end["wallSeconds"] else 0
    print(f"== {bot}: {end['t'] / 3600:.1f} game hours in {end['wallSeconds']:.0f} s, {fps:,.0f} frames/s headless, "
          f"{end['treatments']} treatments, clinic {end['scene']}, longest treatment {end['longestTreatment']:.0f} s")
    print(f"   error lines: {stderr_errors} on stderr, {lines[-1]['errors']} counted by the log")
    verdict |= stderr_errors != 0 or lines[-1]["errors"] != 0
    print(f"   {'':22}{'hour 1':>12}{f'hour {hours}':>12}{'growth':>10}")
    rows = [("resident memory, MB", one["rssBytes"] / 2**20, end["rssBytes"] / 2**20)]
    rows += [(f"{k} (now)", one[k], end[k]) for k in COUNTS]
    rows += [(f"{k} (hour's peak)", peak(minutes, k, 1, 2), peak(minutes, k, hours - 1, hours)) for k in COUNTS]
    rows += [("save file, KB", one["saveBytes"] / 1024, end["saveBytes"] / 1024),
             ("save journal, KB", one["walBytes"] / 1024, end["walBytes"] / 1024)]
    for name, a, b in rows:
        g = growth(a, b)
        flag = "" if g <= 1.0 or name.startswith("save") or "(now)" in name else "  GROWS"
        verdict |= bool(flag)
        print(f"   {name:22}{a:12,.1f}{b:12,.1f}{g:9.1f}%{flag}")
sys.exit(1 if verdict else 0)
EOF
