# Sourced by the benchmark scripts that need a desktop.
#
# require_tools TOOL...: exits, naming the install step, when one is missing.
# make_scratch NAME: a scratch folder /tmp/tarnwick-NAME-XXXXXX in $scratch,
# with a `home` folder and a private (0700) `run` folder, and an empty `pids`
# array; at exit the processes in `pids` are ended and the folder removed.
#
# start_xserver SCRATCH HOME: starts a virtual X server (Xvfb) with a window
# manager (openbox), as the desktop tests do, and waits for both; afterwards
# $display names the server, and the two processes are in `pids`. Logs go to
# SCRATCH/xvfb.log and SCRATCH/openbox.log.
start_xserver() {
  local scratch=$1 home=$2 i
  Xvfb -displayfd 9 -screen 0 1024x768x24 -dpi 96 -nolisten tcp -noreset \
    9>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
  pids+=($!)
  for ((i = 0; i < 100; i++)); do
    [ -s "$scratch/display" ] && break
    sleep 0.1
  done
  [ -s "$scratch/display" ] || { cat "$scratch/xvfb.log" >&2; exit 1; }
  display=:$(head -n1 "$scratch/display")
  DISPLAY=$display HOME=$home openbox >"$scratch/openbox.log" 2>&1 &
  pids+=($!)
  for ((i = 0; i < 100; i++)); do
    DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
  done
}

require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: ./scripts/deps.sh --all" >&2; exit 2; }
  done
}

make_scratch() {
  scratch=$(mktemp -d "/tmp/tarnwick-$1-XXXXXX")
  mkdir -p "$scratch/home" "$scratch/run"
  chmod 700 "$scratch/run"
  pids=()
  trap _end_scratch EXIT
}
_end_scratch() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
