#!/usr/bin/env bash
# Takes the README's picture of the window, docs/screenshot.png: it builds the
# program, starts it on a virtual X server, types a word, ticks "Allow Shorter
# Words", runs Find and saves the window as a PNG. Running it again makes the
# same picture. Usage: scripts/screenshot.sh [WORD [OUTPUT.png]]
set -euo pipefail
cd "$(dirname "$0")/.."

word=${1:-stare}
out=${2:-docs/screenshot.png}

if [ "${TARNWICK_IN_XVFB:-}" != 1 ]; then
  # A virtual X server (with xauth, which xvfb-run needs), a hand on its
  # keyboard, and ImageMagick's import for the picture.
  ./scripts/deps.sh xvfb xauth xdotool imagemagick
  cmake --preset default >/dev/null
  cmake --build --preset default --target tarnwick
  mkdir -p "$(dirname "$out")"
  # 96 dots per inch, the size the window's layout is drawn for.
  TARNWICK_IN_XVFB=1 exec xvfb-run --auto-servernum \
    --server-args="-screen 0 1024x768x24 -dpi 96" "$0" "$word" "$out"
fi

# On the virtual X server from here on: the real window, not Qt's offscreen one.
unset QT_QPA_PLATFORM
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
./build/default/app/tarnwick &
program=$!
trap 'kill "$program" 2>/dev/null || true; rm -rf "$XDG_RUNTIME_DIR"' EXIT

window=$(xdotool search --sync --onlyvisible --name '^Tarnwick v1f$' | head -n 1)
xdotool mousemove 0 0 # the pointer away from the window, so nothing is lit by it
xdotool windowfocus --sync "$window"
xdotool type --delay 40 "$word"
# Tab runs from the input box over Load Dictionary, Save Output and Spell Check
# to "Allow Shorter Words" (it has no access key); Space ticks it and Enter runs
# Find from anywhere in the window.
xdotool key --delay 40 Tab Tab Tab Tab space Return
sleep 2 # a search of a few letters ends at once; let the window draw the end

import -window "$window" -strip "$out"
echo "$out: $(identify -format '%wx%h' "$out"), $(stat -c %s "$out") bytes"
