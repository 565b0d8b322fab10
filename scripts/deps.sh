#!/usr/bin/env bash
# Installs the Debian packages that are missing. With no option: what building
# and running the program needs. With --all: also what the tests, the desktop
# tests, the fuzz target, the benchmarks and the Debian package need. Any
# further packages named on the command line come too (scripts/screenshot.sh
# names its own). Safe to run again: it only installs what is missing. Runs as
# root (or via sudo).
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-svg-dev libgl-dev
  libicu-dev        # the character classes and normal form of Unicode text
  fonts-liberation2 # a sans-serif narrow enough for the window's captions
  qt6-wayland       # the window on a Wayland desktop; without it Qt aborts there or falls back to X
  wamerican         # the system word list the bundled English list is made from
)
checks=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev  # the fuzz target: clang++ and its libFuzzer runtime
  desktop-file-utils        # checks the menu entry
  dpkg-dev                  # dpkg-shlibdeps works out the Debian package's dependencies
  lintian                   # checks the Debian package
  appstream                 # checks the software-centre entry
  man-db                    # checks the manual page (with groff-base)
  # The desktop tests: a virtual X server, a window manager, hands on the
  # keyboard (and spare keys on its keymap, and other layouts) and mouse,
  # window and screen readers, a dark theme and larger text, and a session
  # bus with the accessibility bus a screen reader reads.
  xvfb openbox xdotool x11-utils x11-xserver-utils x11-xkb-utils imagemagick qt6ct
  dbus-daemon at-spi2-core
  # Debian's screen reader, heard through its log: Orca, speaking by way of
  # speech-dispatcher and eSpeak NG (to ALSA's null device: no sound card).
  orca speech-dispatcher speech-dispatcher-espeak-ng
  wspanish wfrench wngerman  # word lists in other languages, for the desktop tests and benchmarks
  # Spelling dictionaries, and the spelling library that judges what they load
  # as (the tests link it; the program never does), with its unmunch for the
  # benchmark and the samples.
  libhunspell-dev hunspell-tools
  hunspell-en-us hunspell-ru hunspell-el hunspell-de-de hunspell-fr hunspell-cs
  hunspell-th  # a script without case
  # The Wayland case: a headless compositor and keys typed into it.
  sway wtype
)
if [ "${1:-}" = --all ]; then
  shift
  packages+=("${checks[@]}")
fi
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
