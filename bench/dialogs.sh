#!/usr/bin/env bash
# The file dialogs as a person meets them, on a virtual X server (Xvfb) with a
# window manager (openbox), driven by real keys (xdotool). The program runs
# with its home and current folder a folder that holds subfolders.
#
# Usage: bench/dialogs.sh open [RUNS] [PROGRAM]
#          The time from the access key (Alt+L, Alt+S) to the dialog on screen:
#          the first opening of each dialog in RUNS fresh processes, and a later
#          opening of each (the fourth) in the same processes; median and worst.
#        bench/dialogs.sh trials [RUNS] [PROGRAM]
#          RUNS fresh processes; in each, Load Dictionary and Save Output twice
#          with a path typed fast (8 ms a key), a 100 ms pause and one Enter.
#          Counts the Enters the dialog refused, the windows left on screen
#          after a dialog closed, and the words typed next that did not reach
#          the input box whole.
#        BUSY=N runs N bounded CPU burners meanwhile (default 0 for open, 3 for trials).
#        PAUSE=S waits S seconds after each dialog of `open` has closed, as a
#          person would before the next access key (default 0: at once).
# PROGRAM defaults to build/default/app/tarnwick (after a build of the default preset).
set -euo pipefail
. "$(dirname "$0")/xserver.sh"
mode=${1:-}
[ "$mode" = open ] || [ "$mode" = trials ] || { sed -n '2,19p' "$0" >&2; exit 2; }
runs=${2:-15}
program=$(realpath "${3:-$(dirname "$0")/../build/default/app/tarnwick}")
if [ "$mode" = open ]; then busy=${BUSY:-0}; else busy=${BUSY:-3}; fi
delay=${DELAY:-8}
pause=${PAUSE:-0}
require_tools Xvfb openbox xdotool xprop
make_scratch dialogs

# A home folder with subfolders, the word lists and the results in folders of their own.
home=$scratch/home
mkdir -p "$home"/{Documents,Music,Pictures,Desktop} "$scratch"/w "$scratch"/out
printf 'abc\r\nxyz\r\nzyx\r\n' >"$scratch/w/one.txt"
printf 'xzy\r\nyxz\r\n' >"$scratch/w/two.txt"

start_xserver "$scratch" "$home"
export DISPLAY=$display

for _ in $(seq "$busy"); do
  timeout 900 sh -c 'while :; do :; done' &
  pids+=($!)
done

grep -m1 "model name" /proc/cpuinfo | sed 's/^[^:]*: */CPU: /'
echo "cores: $(nproc); load average: $(cut -d' ' -f1-3 /proc/loadavg); CPU burners: $busy"
echo "program: $program"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# The first visible window with this exact title, waiting up to $2 seconds.
wait_window() {
  local end=$(($(now_ms) + ${2:-10} * 1000)) id
  while [ "$(now_ms)" -lt $end ]; do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
  done
  return 1
}
# Waits up to $2 seconds for no visible window titled $1.
wait_gone() {
  local end=$(($(now_ms) + ${2:-2} * 1000))
  while [ "$(now_ms)" -lt $end ]; do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.02
  done
  return 1
}
wait_active() {
  local end=$(($(now_ms) + 5000))
  while [ "$(now_ms)" -lt $end ]; do
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && return 0
    sleep 0.02
  done
  return 1
}

app=0 main=""
launch() {
  (cd "$home" && HOME=$home exec "$program" >>"$scratch/program.log" 2>&1) &
  app=$!
  main=$(wait_window "Tarnwick v1f") || { echo "the window did not come up" >&2; exit 1; }
  xdotool windowactivate "$main" 2>/dev/null || true
  wait_active "$main"
}
quit() {
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
}

# Opens a dialog and prints the milliseconds from the key to its window on screen.
time_open() {
  local t0 t1
  t0=$(now_ms)
  xdotool key "$1"
  wait_window "$2" >/dev/null || { echo "no $2 dialog" >&2; exit 1; }
  t1=$(now_ms)
  echo $((t1 - t0))
}
close_dialog() {
  xdotool key Escape
  wait_gone "$1" 5 || { echo "the $1 dialog did not close" >&2; exit 1; }
  wait_active "$main"
  sleep "$pause"
}

summary() {  # name, then the values
  local name=$1
  shift
  printf '%s\n' "$@" | sort -n | awk -v n="$name" '
    { v[NR] = $1 }
    END {
      med = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "%-22s median %4d ms, worst %4d ms (%d runs)\n", n, med, v[NR], NR
    }'
}

if [ "$mode" = open ]; then
  first_l=() first_s=() later_l=() later_s=()
  for ((i = 0; i < runs; i++)); do
    launch
    sleep 0.3  # the window settles, as a person would look at it first
    first_l+=("$(time_open alt+l "Load Dictionary")")
    close_dialog "Load Dictionary"
    first_s+=("$(time_open alt+s "Save Output")")
    close_dialog "Save Output"
    for _ in 1 2; do
      time_open alt+l "Load Dictionary" >/dev/null
      close_dialog "Load Dictionary"
      time_open alt+s "Save Output" >/dev/null
      close_dialog "Save Output"
    done
    later_l+=("$(time_open alt+l "Load Dictionary")")
    close_dialog "Load Dictionary"
    later_s+=("$(time_open alt+s "Save Output")")
    close_dialog "Save Output"
    quit
  done
  summary "Load, first opening" "${first_l[@]}"
  summary "Save, first opening" "${first_s[@]}"
  summary "Load, fourth opening" "${later_l[@]}"
  summary "Save, fourth opening" "${later_s[@]}"
  echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
  exit 0
fi

# trials
refused=0 left=0 broken=0 trials=0 failed=0
# Chooses in a dialog: path typed fast, 100 ms, one Enter. Counts a refusal (and
# gets out with more Enters, or Esc) and anything left on screen besides the window.
choose() {  # key title path clear
  local key=$1 title=$2 path=$3 clear=$4 dialog others
  trials=$((trials + 1))
  xdotool key "$key"
  dialog=$(wait_window "$title") || { echo "no $title dialog" >&2; exit 1; }
  wait_active "$dialog" || true
  [ "$clear" = clear ] && xdotool key --delay 60 ctrl+a BackSpace
  xdotool type --delay "$delay" "$path"
  sleep 0.1
  xdotool key Return
  if ! wait_gone "$title" 2; then
    refused=$((refused + 1))
    echo "  refused: $title $path (opening $5)"
    for _ in 1 2; do
      wait_gone "$title" 1 && break
      xdotool key Return
    done
    wait_gone "$title" 2 || { xdotool key Escape; wait_gone "$title" 2 || true; }
  fi
  sleep 0.3
  others=$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | grep -vx "$main" || true)
  if [ -n "$others" ]; then
    left=$((left + 1))
    for w in $others; do
      echo "  left on screen after $title: $(xwininfo -id "$w" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')"
    done
    # A person clicks on the window to get rid of it.
    xdotool key Escape
  fi
}

for ((i = 0; i < runs; i++)); do
  rm -f "$scratch"/out/*
  launch
  # First openings: a list, then a word typed at once, Spell Check, Find, a save.
  choose alt+l "Load Dictionary" "$scratch/w/one.txt" keep 1
  xdotool type --delay 30 xyz
  geometry=$(xwininfo -id "$main")
  x=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$geometry")
  y=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$geometry")
  xdotool mousemove $((x + 52)) $((y + 126)) click 1
  xdotool key Return
  choose alt+s "Save Output" "$scratch/out/first.txt" keep 1
  # Later openings, as a person who selects what is in the box and types over it.
  choose alt+l "Load Dictionary" "$scratch/w/two.txt" clear 2
  xdotool key Return
  choose alt+s "Save Output" "$scratch/out/second.txt" clear 2
  sleep 0.2
  got1=$(cat "$scratch/out/first.txt" 2>/dev/null | tr -d '\r' | tr '\n' ' ' || true)
  got2=$(cat "$scratch/out/second.txt" 2>/dev/null | tr -d '\r' | tr '\n' ' ' || true)
  [ "$got1" = "xyz zyx " ] || { broken=$((broken + 1)); echo "  run $((i + 1)): first save holds '$got1'"; }
  [ "$got2" = "xzy yxz " ] || { failed=$((failed + 1)); echo "  run $((i + 1)): second save holds '$got2'"; }
  quit
done
echo "$runs fresh processes, $trials dialogs: $refused Enters refused, $left times a window left" \
  "on screen after a dialog, $broken words typed next not found whole," \
  "$failed later load+save pairs with the wrong result"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
