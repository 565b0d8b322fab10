#!/usr/bin/env bash
# Runs a benchmark program N times, each a fresh process, and prints the median
# and the worst of one of its counters over the runs: the figure of a program
# that has just started, where the benchmark itself keeps the fastest warm run.
#
# Usage: bench/fresh.sh N COUNTER PROGRAM [ARGS...]
#   e.g. bench/fresh.sh 20 first_ms build/default/bench/window_bench \
#          --benchmark_filter=SearchInWindow
set -euo pipefail
[ $# -ge 3 ] || { sed -n '2,9p' "$0" >&2; exit 2; }
runs=$1 counter=$2
shift 2
grep -m1 "model name" /proc/cpuinfo | sed 's/^[^:]*: */CPU: /'
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); $runs fresh runs of $*"
for ((i = 0; i < runs; i++)); do
  "$@" 2>/dev/null | grep -o "\b$counter=[0-9.e+-]*[kMmu]\?" | head -1 | cut -d= -f2
done | awk '
  # The library writes 17.3k for 17300 and 52.1m for 0.0521.
  /k$/ { print substr($1, 1, length($1) - 1) * 1000; next }
  /M$/ { print substr($1, 1, length($1) - 1) * 1000000; next }
  /m$/ { print substr($1, 1, length($1) - 1) / 1000; next }
  /u$/ { print substr($1, 1, length($1) - 1) / 1000000; next }
  { print $1 }' | sort -g | awk -v c="$counter" '
  { v[NR] = $1 }
  END {
    if (NR == 0) { print "no " c " in the output"; exit 1 }
    med = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%s over %d runs: median %.2f, worst %.2f\n", c, NR, med, v[NR]
  }'
