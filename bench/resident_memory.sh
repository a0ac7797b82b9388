#!/usr/bin/env bash
# Resident memory of the windowed game through a played level: level 1 played by a script
# (tests/scenarios/level1_full.txt: the objective, the flight to the pick-up, the drive to the
# hospital, the completion panel, on into level 2) at 1280x720, at each quality level, from a
# fresh store; prints the peak resident set (the kernel's VmHWM, by /usr/bin/time) and the wall
# time of each play, and the same for the headless game for comparison.
#   bench/resident_memory.sh [BUILD_DIR] [LEVELS]
# BUILD_DIR defaults to build (scripts/build); LEVELS (default "0 1 2") the quality levels.
# Under an X display or SDL_VIDEODRIVER=offscreen it draws there instead of a fresh Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
levels=${2:-0 1 2}
game=$dir/apps/herorescue/herorescue
windowed=$dir/apps/herorescue/herorescue-windowed
script=tests/scenarios/level1_full.txt
[ -x "$game" ] && [ -x "$windowed" ] || { echo "no game binaries in $dir/apps/herorescue (run scripts/build)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "no /usr/bin/time (apt-get install time)" >&2; exit 2; }
run=()
if [ -z "${DISPLAY:-}" ] && [ "${SDL_VIDEODRIVER:-}" != offscreen ]; then
  command -v xvfb-run >/dev/null || { echo "no display and no xvfb-run (apt-get install xvfb xauth)" >&2; exit 2; }
  run=(xvfb-run -a -s "-screen 0 1920x1080x24")
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "set pref QualityLevel \$LEVEL" >"$work/quality.scn"

play() { # play LABEL [WRAPPER...] -- COMMAND...: the peak resident set and wall time of one play
  local label=$1; shift
  local wrapper=()
  while [ "$1" != -- ]; do wrapper+=("$1"); shift; done
  shift
  set +e
  "${wrapper[@]}" /usr/bin/time -f "%M %e" -o "$work/time" "$@" --script "$script" --prefs "$work/prefs.sqlite" --log "$work/log" >/dev/null 2>&1
  local status=$?
  set -e
  read -r kb seconds <"$work/time" || true
  local verdict="script passed"
  [ "$status" -eq 0 ] || verdict="script FAILED (exit $status, log: $(tail -n 1 "$work/log" 2>/dev/null))"
  printf "%-22s peak resident %6.1f MB  wall %6.1f s  %s\n" "$label" "$(awk -v k="${kb:-0}" 'BEGIN { print k / 1024 }')" "${seconds:-0}" "$verdict"
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for level in $levels; do
  rm -f "$work"/prefs.sqlite*
  sed "s/\$LEVEL/$level/" "$work/quality.scn" >"$work/set.scn"
  "$game" --headless --script "$work/set.scn" --prefs "$work/prefs.sqlite" >/dev/null 2>&1
  play "windowed, quality $level" "${run[@]}" -- "$windowed"
done
rm -f "$work"/prefs.sqlite*
play "headless" -- "$game" --headless
