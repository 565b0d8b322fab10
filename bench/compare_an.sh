#!/usr/bin/env bash
# Times one dictionary search with shorter words allowed, whole job (load the
# list, search, print), beside Debian's `an -w`, which does the same job, on the
# same 430,000-word list: Debian's american-english-insane, keeping the lines of
# lower-case letters only. Checks first that both print the same words.
#
# Usage: bench/compare_an.sh [WORD]   (after a build of the default preset)
set -euo pipefail
cd "$(dirname "$0")/.."
word=${1:-trampoline}
words=build/default/bench/tarnwick-words

need=()
[ -x /usr/games/an ] || need+=(an)
[ -f /usr/share/dict/american-english-insane ] || need+=(wamerican-insane)
command -v hyperfine >/dev/null || need+=(hyperfine)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get install -y -qq "${need[@]}"
fi
[ -x "$words" ] || cmake --build --preset default --target tarnwick-words

grep -m1 "model name" /proc/cpuinfo | sed 's/^[^:]*: */CPU: /'
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"

list=$(mktemp --suffix=.txt)
trap 'rm -f "$list" "$list.a" "$list.b"' EXIT
grep -E '^[a-z]+$' /usr/share/dict/american-english-insane >"$list"
echo "list: $(wc -l <"$list") words; query: $word"

"$words" "$list" "$word" | sort >"$list.a"
/usr/games/an -w -d "$list" "$word" | sort >"$list.b"
if ! cmp -s "$list.a" "$list.b"; then
  echo "the two programs found different words:" >&2
  diff "$list.a" "$list.b" | head >&2
  exit 1
fi
echo "both find the same $(wc -l <"$list.a") words"

hyperfine -N --warmup 3 --runs 30 "$words $list $word" "/usr/games/an -w -d $list $word"
