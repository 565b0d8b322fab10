# Sourced by the benchmark scripts that need a desktop: starts a virtual X
# server (Xvfb) with a window manager (openbox), as the desktop tests do, and
# waits for both. Usage: start_xserver SCRATCH HOME; afterwards $display names
# the server, and the two processes are in the caller's `pids` array (for its
# clean-up). Logs go to SCRATCH/xvfb.log and SCRATCH/openbox.log.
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
