#!/bin/sh
# The game's offscreen frame against the reference renderer, run alternately at the same sizes,
# printed as the ratios of the frame targets. A measurement, not a test: the machine's load is
# printed beside it, and on a shared machine the alternation is what keeps the ratios fair.
#
#   bench/frame_ratio.sh [ROUNDS]        (after a build; CLINIC=path/to/clinic, REF_DIR=folder)
#
# The reference (instanced_offscreen.c, bare_offscreen.c) is built from REF_DIR into a temporary
# folder. A treatment frame's wall and CPU time are the difference between two runs that differ
# only in how long they stay in the busiest treatment (every slot holds a needle), divided by the
# frames between them, so boot and the waiting room cancel out.
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
clinic="${CLINIC:-$root/build-test/clinic}"
ref_dir="${REF_DIR:-$root/../shared/bench}"
[ -f "$ref_dir/instanced_offscreen.c" ] || ref_dir=/work/shared/bench
rounds="${1:-3}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

cc -O2 "$ref_dir/instanced_offscreen.c" -o "$tmp/instanced_offscreen" -lEGL -lGLESv2 -lm
cc -O2 "$ref_dir/bare_offscreen.c" -o "$tmp/bare_offscreen" -lEGL -lGLESv2

# A save of the busiest treatment, made once by the game and given the progress.
"$clinic" --headless --frames 1 --seed 1 --save "$tmp/busy.db" --log-level off
python3 "$here/frame/prepare_save.py" "$tmp/busy.db" busy

# Seconds of wall and CPU time (user + system) of a command: "wall cpu peakKB".
timed() {
  /usr/bin/time -f "%e %U %S %M" -o "$tmp/time" "$@" >"$tmp/out" 2>"$tmp/err" || {
    cat "$tmp/err" >&2
    exit 1
  }
  awk '{ printf "%s %.3f %s\n", $1, $2 + $3, $4 }' "$tmp/time"
}

# One run of the game offscreen: to the treatment, then STAY seconds in it.
game_run() {  # W H STAY
  cp "$tmp/busy.db" "$tmp/run.db"
  rm -f "$tmp/run.db-wal" "$tmp/run.db-shm"
  printf 'wait-state Idle\nwait 1.2\ntap Win_MainWindow/Root/MainBottom/Start\nwait-state Treat\nwait 2\nwait %s\nquit\n' "$3" \
    >"$tmp/treat.txt"
  timed "$clinic" --offscreen --size "$1x$2" --seed 1 --save "$tmp/run.db" --log-level error --stats \
    --script "$tmp/treat.txt"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

extra=3          # seconds of treatment between the short and the long run
frames=$((extra * 60))
echo "load before: $(uptime)"
for size in "450 800" "750 1334" "1080 1920"; do
  set -- $size
  : >"$tmp/wall"
  : >"$tmp/cpu"
  : >"$tmp/ref"
  : >"$tmp/refcpu"
  for r in $(seq "$rounds"); do
    short="$(game_run "$1" "$2" 0)"
    ref="$(timed "$tmp/instanced_offscreen" 16 120 4 "$1" "$2" 2)"
    refms="$(grep -o '[0-9.]* ms' "$tmp/out" | head -1 | cut -d' ' -f1)"
    long="$(game_run "$1" "$2" "$extra")"
    [ "$1" = 750 ] && [ "$r" = 1 ] && { grep -i 'draw\|memory' "$tmp/out" >"$tmp/stats" || true; peak="$(echo "$long" | cut -d' ' -f3)"; }
    echo "$short $long" | awk -v f="$frames" '{ printf "%.3f\n", ($4 - $1) * 1000 / f }' >>"$tmp/wall"
    echo "$short $long" | awk -v f="$frames" '{ printf "%.3f\n", ($5 - $2) * 1000 / f }' >>"$tmp/cpu"
    echo "$refms" >>"$tmp/ref"
    echo "$ref" | awk '{ printf "%.3f\n", $2 * 1000 / 120 }' >>"$tmp/refcpu"
  done
  w="$(median <"$tmp/wall")"; c="$(median <"$tmp/cpu")"; rw="$(median <"$tmp/ref")"; rc="$(median <"$tmp/refcpu")"
  echo "$1x$2 treatment frame: wall $w ms vs reference $rw ms = $(echo "$w $rw" | awk '{ printf "%.2f", $1 / $2 }')x" \
    "(target <= 2x); cpu $c ms vs $rc ms = $(echo "$c $rc" | awk '{ printf "%.2f", $1 / $2 }')x"
done

# Start and memory: the game to its first offscreen frame against a bare context.
: >"$tmp/start"
: >"$tmp/bare"
for r in $(seq "$rounds"); do
  rm -f "$tmp/s.db"*
  timed "$clinic" --offscreen --size 750x1334 --frames 1 --seed 1 --save "$tmp/s.db" --log-level off | cut -d' ' -f1 >>"$tmp/start"
  bare="$(timed "$tmp/bare_offscreen" 1)"
  echo "$bare" | cut -d' ' -f1 >>"$tmp/bare"
  bareKB="$(echo "$bare" | cut -d' ' -f3)"
done
s="$(median <"$tmp/start")"; b="$(median <"$tmp/bare")"
echo "start to the first frame: $s s vs bare context $b s = $(echo "$s $b" | awk '{ printf "%.2f", $1 / ($2 > 0 ? $2 : 0.01) }')x (target <= 1.5x)"
echo "peak RSS at 750x1334: $((peak / 1024)) MB vs bare context $((bareKB / 1024)) MB = +$(((peak - bareKB) / 1024)) MB (target <= +32 MB)"
echo "--stats of the long 750x1334 run:"
sed 's/^/  /' "$tmp/stats"

# The headless treatment loop: frames a second over ten game minutes of treatments, one after another.
cp "$tmp/busy.db" "$tmp/run.db"
rm -f "$tmp/run.db-wal" "$tmp/run.db-shm"
printf 'wait-state Idle\nwait 1.2\ntap Win_MainWindow/Root/MainBottom/Start\nwait-state Treat\nquit\n' >"$tmp/to.txt"
{
  printf 'wait-state Idle\nwait 1.2\ntap Win_MainWindow/Root/MainBottom/Start\nwait-state Treat\n'
  # Ten game minutes of treatments, the next one started as soon as its customer waits.
  for i in $(seq 120); do printf 'tap-if Win_MainWindow/Root/MainBottom/Start\nwait 5\n'; done
  printf 'quit\n'
} >"$tmp/long.txt"
a="$(timed "$clinic" --headless --seed 1 --save "$tmp/run.db" --log-level off --script "$tmp/to.txt")"
cp "$tmp/busy.db" "$tmp/run.db"
rm -f "$tmp/run.db-wal" "$tmp/run.db-shm"
z="$(timed "$clinic" --headless --seed 1 --save "$tmp/run.db" --log-level off --script "$tmp/long.txt")"
echo "$a $z" | awk '{ printf "headless treatment loop: %.0f frames/s (target >= 250000)\n", 36000 / ($4 - $1) }'
echo "load after: $(uptime)"
