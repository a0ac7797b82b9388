#!/usr/bin/env bash
# The windowed frame's figures at 1280x720 under Mesa llvmpipe (Xvfb): bench_render's level 1 in
# flight at each quality level (0 low, 1 medium, 2 high; still and with the hero moving) beside the
# bare instanced draw of the same geometry at that level, first on every processor, then held to
# two (`taskset -c 0,1`, the low level's goal), with the ratio of each frame to its bare draw taken
# in the same run. cpuMs is the processor time of every thread per frame (llvmpipe's included),
# steadier than the wall time on a loaded machine.
#   bench/render_figures.sh [BENCH_RENDER] [ROUNDS]
# BENCH_RENDER defaults to build-bench/bench/bench_render (scripts/run-bench) or else
# build/bench/bench_render (scripts/build -DHR_BUILD_BENCH=ON); ROUNDS (default 1) repeats both.
# Under an X display or SDL_VIDEODRIVER=offscreen it draws there instead of a fresh Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bench=${1:-}
if [ -z "$bench" ]; then
  for b in build-bench/bench/bench_render build/bench/bench_render; do [ -x "$b" ] && { bench=$b; break; }; done
fi
rounds=${2:-1}
[ -n "$bench" ] && [ -x "$bench" ] || { echo "no bench_render (run scripts/run-bench, or scripts/build -DHR_BUILD_BENCH=ON)" >&2; exit 2; }
run=()
if [ -z "${DISPLAY:-}" ] && [ "${SDL_VIDEODRIVER:-}" != offscreen ]; then
  command -v xvfb-run >/dev/null || { echo "no display and no xvfb-run (apt-get install xvfb xauth)" >&2; exit 2; }
  run=(xvfb-run -a -s "-screen 0 1920x1080x24")
fi
filter='BM_FrameAtQuality|BM_FrameHeroMovingAtQuality|BM_BareInstancedDraw'

figures() { # figures LABEL [taskset ...]: one run, its table and the ratios
  local label=$1; shift
  echo "== $label (load average: $(cut -d' ' -f1-3 /proc/loadavg))"
  "$@" "${run[@]}" "$bench" --benchmark_filter="$filter" 2>/dev/null | awk '
    /^BM_/ {
      split($1, part, "/"); name = part[1]; level = part[2]
      ms = $2; if ($3 == "us") ms /= 1000
      fps = ""; cpu = ""; tris = ""
      for (i = 4; i <= NF; i++) {
        if ($i ~ /^fps=/) fps = $i
        if ($i ~ /^cpuMs=/) cpu = $i
        if ($i ~ /^triangles=/) tris = $i
      }
      printf "%-28s level %s  %8.2f ms  %s %s %s\n", name, level, ms, fps, cpu, tris
      t[name, level] = ms
    }
    END {
      for (l = 0; l <= 2; l++)
        if (t["BM_BareInstancedDraw", l] > 0)
          printf "level %d: frame / bare = %.2fx, hero moving / bare = %.2fx\n", l,
                 t["BM_FrameAtQuality", l] / t["BM_BareInstancedDraw", l],
                 t["BM_FrameHeroMovingAtQuality", l] / t["BM_BareInstancedDraw", l]
    }'
}

for round in $(seq 1 "$rounds"); do
  [ "$rounds" -gt 1 ] && echo "# round $round"
  figures "every processor ($(grep -c ^processor /proc/cpuinfo))"
  figures "two processors (taskset -c 0,1)" taskset -c 0,1
done
