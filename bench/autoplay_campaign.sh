#!/usr/bin/env bash
# The twenty levels played by `herorescue --headless --autoplay` from a fresh store, each level
# once: a run that stops on a level it cannot complete goes on from the next level with
# `--scene GamePlay --level N` on the same store. Prints each run's level lines and how it ended,
# then the totals: levels completed and stopped on, game time and virtual-clock time (from the
# autoplay's own summary in the log), wall time of the whole processes (start-up included), and
# the ratios of game and virtual time to wall time.
#   bench/autoplay_campaign.sh [GAME_BINARY] [RUNS]
# GAME_BINARY defaults to build/apps/herorescue/herorescue (scripts/build); RUNS (default 3)
# repeats the whole campaign and prints each run's totals.
set -euo pipefail
cd "$(dirname "$0")/.."
game=${1:-build/apps/herorescue/herorescue}
runs=${2:-3}
[ -x "$game" ] || { echo "no game binary at $game (run scripts/build)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for run in $(seq 1 "$runs"); do
  rm -f "$work"/prefs.sqlite*
  start_args=()
  completed=0 stopped="" game_s=0 virtual_s=0 wall_ns=0
  while :; do
    : >"$work/log"
    t0=$(date +%s%N)
    set +e
    "$game" --headless --autoplay --seed 1 --prefs "$work/prefs.sqlite" --log "$work/log" "${start_args[@]}" \
      >"$work/out" 2>"$work/err"
    status=$?
    set -e
    t1=$(date +%s%N)
    wall_ns=$((wall_ns + t1 - t0))
    [ "$run" = 1 ] && cat "$work/out"
    summary=$(grep -o 'Autoplay: .*levels completed.*' "$work/log" | tail -1)
    [ -n "$summary" ] || { echo "run $run: no autoplay summary in the log (exit $status)" >&2; cat "$work/err" >&2; exit 1; }
    completed=$((completed + $(sed -E 's/.*: ([0-9]+) levels completed.*/\1/' <<<"$summary")))
    game_s=$(awk -v a="$game_s" -v b="$(sed -E 's/.* ([0-9.]+) s of game time.*/\1/' <<<"$summary")" 'BEGIN { print a + b }')
    virtual_s=$(awk -v a="$virtual_s" -v b="$(sed -E 's/.* ([0-9.]+) s on the virtual clock.*/\1/' <<<"$summary")" 'BEGIN { print a + b }')
    [ "$status" = 0 ] && break
    level=$(grep -oE '^herorescue: autoplay: level [0-9]+:' "$work/err" | tail -1 | grep -oE '[0-9]+' || true)
    [ -n "$level" ] || { echo "run $run: stopped before a level (exit $status)" >&2; cat "$work/err" >&2; exit 1; }
    [ "$run" = 1 ] && tail -1 "$work/err"
    stopped="$stopped $level"
    [ "$level" -ge 20 ] && break
    start_args=(--scene GamePlay --level $((level + 1)))
  done
  awk -v run="$run" -v c="$completed" -v s="${stopped:- none}" -v g="$game_s" -v v="$virtual_s" -v w="$wall_ns" 'BEGIN {
    wall = w / 1e9
    printf "run %d: %d levels completed, stopped on:%s; %.1f s of game time, %.1f s on the virtual clock, %.2f s of wall time; game/wall %.0fx, virtual/wall %.0fx\n",
      run, c, s, g, v, wall, g / wall, v / wall }'
done
