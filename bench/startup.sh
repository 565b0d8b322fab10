#!/usr/bin/env bash
# Times the start of the program, from exec to its window on screen, beside a
# bare Qt window (bench/bare_window.cpp, one QLabel) as the floor. In each
# round the bare window and the program (or each of several builds of it) start
# in turn, each a fresh process on the same X server, the order turning from
# round to round; a window counts as on screen once xdotool finds it viewable.
# It prints the median, the best and the worst of each, its first start (made
# before the timed rounds: the coldest, page cache aside), and the ratios to
# the bare window's median and worst; then the same of the processor time each
# used until its window showed, which other work on the machine leaves alone.
#
# It starts its own virtual X server with a window manager (Xvfb + openbox, as
# the desktop tests do), unless STARTUP_DISPLAY names a display to use instead.
# Both programs start in the caller's environment, as ../shared/tools/startup.py
# starts them: measure with the fonts a desktop has installed (fonts-noto, say).
#
# Usage: bench/startup.sh [RUNS [PROGRAM...]]   (after a build of the default preset)
#   RUNS defaults to 20, PROGRAM to build/default/app/tarnwick; with more than
#   one PROGRAM (say the program before and after a change) they take turns
#   with the bare window in each round. BARE=path picks another floor.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/xserver.sh
runs=${1:-20}
shift || true
[ $# -gt 0 ] || set -- build/default/app/tarnwick
programs=()
for p in "$@"; do programs+=("$(realpath "$p")"); done
bare=$(realpath "${BARE:-build/default/bench/bare_window}")
for p in "${programs[@]}" "$bare"; do
  [ -x "$p" ] || { echo "$p is missing: build it first (cmake --build --preset default)" >&2; exit 2; }
done
require_tools Xvfb openbox xdotool xprop
make_scratch startup

if [ -n "${STARTUP_DISPLAY:-}" ]; then
  display=$STARTUP_DISPLAY
else
  start_xserver "$scratch" "$scratch/home"
fi

# One start, in milliseconds: the program in the caller's own environment (its
# home, locale and fonts, as a user starts it) but for the display, the clock
# read just before the fork, xdotool asked until the window with this title is
# viewable, with a 2 ms sleep between looks so that the looking takes no core
# from the program it waits for.
start() {
  local binary=$1 title=$2 binary_index=$3 t0 t1 pid cpu
  t0=$EPOCHREALTIME
  env -u WAYLAND_DISPLAY DISPLAY="$display" "$binary" >>"$scratch/program.log" 2>&1 &
  pid=$!
  until DISPLAY=$display xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1; do
    kill -0 "$pid" 2>/dev/null || { echo "$binary ended before its window showed" >&2; exit 1; }
    sleep 0.002
  done
  t1=$EPOCHREALTIME
  # The processor time it has used so far (nanoseconds), which the machine's
  # other work does not add to as it does to the time on the clock.
  cpu=$(cut -d' ' -f1 "/proc/$pid/schedstat" 2>/dev/null || echo 0)
  echo "$cpu" >>"$scratch/cpu.$binary_index"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  # Let the server and the window manager finish with the closed window.
  sleep 0.2
  awk -v a="${t0/,/.}" -v b="${t1/,/.}" 'BEGIN { printf "%.1f\n", (b - a) * 1000 }'
}

# The median, the best and the worst of the numbers on standard input.
summary() {
  sort -g | awk '
    { v[NR] = $1 }
    END {
      med = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "%.1f %.1f %.1f\n", med, v[1], v[NR]
    }'
}

grep -m1 "model name" /proc/cpuinfo | sed 's/^[^:]*: */CPU: /'
echo "cores: $(nproc); load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "$runs rounds on display $display; in each, the bare window ($bare) and each program in turn:"
# Everything that takes a turn: the bare window first, then the programs.
binaries=("$bare" "${programs[@]}")
titles=("Bare window")
for ((p = 0; p < ${#programs[@]}; p++)); do
  titles+=("Tarnwick v1f")
  echo "  program $((p + 1)): ${programs[p]}"
done
n=${#binaries[@]}

# The first start of each, before the timed rounds: the coldest.
first=()
for ((b = 0; b < n; b++)); do first+=("$(start "${binaries[b]}" "${titles[b]}" first)"); done
for ((b = 0; b < n; b++)); do : >"$scratch/$b.ms"; : >"$scratch/cpu.$b"; done
for ((i = 0; i < runs; i++)); do
  # The order turns each round, so no one always follows the same one.
  for ((k = 0; k < n; k++)); do
    b=$(((i + k) % n))
    start "${binaries[b]}" "${titles[b]}" "$b" >>"$scratch/$b.ms"
  done
done

echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
printf "%-12s %8s %8s %8s %8s %8s %8s\n" "ms" "median" "best" "worst" "first" "x median" "x worst"
read -r bmed bbest bworst < <(summary <"$scratch/0.ms")
for ((b = 0; b < n; b++)); do
  read -r med best worst < <(summary <"$scratch/$b.ms")
  name="program $b"
  [ "$b" -eq 0 ] && name="bare window"
  awk -v name="$name" -v med="$med" -v best="$best" -v worst="$worst" -v first="${first[b]}" \
    -v bmed="$bmed" -v bworst="$bworst" 'BEGIN {
      printf "%-12s %8.1f %8.1f %8.1f %8.1f %8.2f %8.2f\n", name, med, best, worst, first,
        med / bmed, worst / bworst }'
done
for ((b = 0; b < n; b++)); do
  echo "all runs, $([ "$b" -eq 0 ] && echo "bare window" || echo "program $b"): $(sort -g "$scratch/$b.ms" | tr '\n' ' ')"
done
# The processor time each used until its window showed, in milliseconds.
printf "%-12s %8s %8s %8s %8s\n" "cpu ms" "median" "best" "worst" "x median"
read -r cmed _ < <(awk '{ print $1 / 1e6 }' "$scratch/cpu.0" | summary)
for ((b = 0; b < n; b++)); do
  read -r med best worst < <(awk '{ print $1 / 1e6 }' "$scratch/cpu.$b" | summary)
  name="program $b"
  [ "$b" -eq 0 ] && name="bare window"
  awk -v name="$name" -v med="$med" -v best="$best" -v worst="$worst" -v cmed="$cmed" 'BEGIN {
      printf "%-12s %8.1f %8.1f %8.1f %8.2f\n", name, med, best, worst, med / cmed }'
done
