#!/usr/bin/env bash
# Holds tarnwick-words (a "Spell Check" search with shorter words, whole job)
# to a plain loop over the same list, written here in awk and sharing no code
# with the program, for random racks of one to ten letters with 0, 1 or 2
# blanks (`?`, any letter), a third of the racks each. A rack is the start of
# a listed word, filled up with random letters, shuffled, some of its letters
# then made blanks. Every rack must print the same words in the same order
# (the list's order: its words are grouped a to z). Prints the racks that
# differ, then a count of each kind; exits 1 if any differs.
#
# Usage: bench/blank_racks.sh [RACKS [SEED [LIST]]]   (after a build of the
# default preset; LIST: a word list of the letters a to z, one word a line,
# sorted, by default the bundled English list)
set -euo pipefail
cd "$(dirname "$0")/.."
racks=${1:-300}
seed=${2:-1}
list=${3:-build/default/share/tarnwick/english.txt}
words=build/default/bench/tarnwick-words
[ -x "$words" ] || cmake --build --preset default --target tarnwick-words
[ -f "$list" ] || cmake --build --preset default --target wordlist

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# The racks (one a line) and, for rack r, the words that fit in $dir/r.
awk -v racks="$racks" -v seed="$seed" -v dir="$dir" '
  function shuffle(s,   a, n, i, j, t, out) {
    n = length(s)
    for (i = 1; i <= n; i++) a[i] = substr(s, i, 1)
    for (i = n; i > 1; i--) {
      j = 1 + int(rand() * i)
      t = a[i]; a[i] = a[j]; a[j] = t
    }
    out = ""
    for (i = 1; i <= n; i++) out = out a[i]
    return out
  }
  # Whether word w can be spelled from the rack: each letter of the rack used
  # at most once, a blank for each letter of w that the letters leave over.
  function fits(w,   left, i, c, over) {
    if (length(w) > size) return 0
    for (c in have) left[c] = have[c]
    over = 0
    for (i = 1; i <= length(w); i++) {
      c = substr(w, i, 1)
      if (left[c] > 0) left[c]--
      else if (++over > blanks) return 0
    }
    return 1
  }
  { sub(/\r$/, ""); w[++n] = $0 }
  END {
    srand(seed)
    for (r = 1; r <= racks; r++) {
      size = 1 + int(rand() * 10)
      rack = substr(w[1 + int(rand() * n)], 1, size)
      while (length(rack) < size) rack = rack substr("abcdefghijklmnopqrstuvwxyz", 1 + int(rand() * 26), 1)
      rack = shuffle(rack)
      blanks = (r - 1) % 3
      if (blanks > size) blanks = size
      rack = shuffle(substr("??", 1, blanks) substr(rack, blanks + 1))
      print rack > (dir "/racks")
      split("", have)
      for (i = 1; i <= size; i++) {
        c = substr(rack, i, 1)
        if (c != "?") have[c]++
      }
      out = dir "/" r
      printf "" > out
      for (i = 1; i <= n; i++) if (fits(w[i])) print w[i] > out
      close(out)
    }
  }' "$list"

grep -m1 "model name" /proc/cpuinfo | sed 's/^[^:]*: */CPU: /'
echo "list: $list, $(wc -l <"$list") words; $racks racks, seed $seed"
same=(0 0 0)
differ=(0 0 0)
found=(0 0 0)
r=0
while IFS= read -r rack; do
  r=$((r + 1))
  b=$(((r - 1) % 3))
  "$words" "$list" "$rack" >"$dir/got"
  if cmp -s "$dir/got" "$dir/$r"; then
    same[b]=$((same[b] + 1))
    found[b]=$((found[b] + $(wc -l <"$dir/got")))
  else
    differ[b]=$((differ[b] + 1))
    echo "differs: \"$rack\": $(wc -l <"$dir/got") words printed, $(wc -l <"$dir/$r") fit"
    diff "$dir/got" "$dir/$r" | head -5 || true
  fi
done <"$dir/racks"
for b in 0 1 2; do
  echo "$b blank(s): ${same[b]} racks the same (${found[b]} words in all), ${differ[b]} differ"
done
[ $((differ[0] + differ[1] + differ[2])) -eq 0 ]
