#!/usr/bin/env bash
# Every spelling dictionary Debian packages as hunspell-* or myspell-*, loaded
# by the program beside the spelling library's unmunch of the same pair, in
# one run, one pair after the other (docs/SPELLING_SURVEY.md holds a run).
#
#   bench/spelling_survey.sh [--install] [--build DIR] [--out FILE] [PAIR ...]
#   bench/spelling_survey.sh --table [--out FILE]
#
# --install  installs every hunspell-*/myspell-* dictionary package (and
#            hunspell-tools); a package that conflicts with one already
#            installed is unpacked under $SURVEY_DIR/extra instead, so its
#            pairs are surveyed too.
# --table    prints the rows of FILE as a Markdown table, the last row of
#            each pair, and the pairs that miss a target below it.
# PAIR       any name a pair goes by (hu_HU, ko_KR, fr_FR, fr@fr-gut,
#            ...; $SURVEY_DIR/pairs.tsv lists them); with none, every
#            pair, the largest last. $SURVEY_DIR: /var/tmp/spelling-survey.
#
# For each pair, one tab-separated row on standard output (and appended to
# --out, $SURVEY_DIR/rows.tsv by default):
#   pair, package, words loaded, load wall time in s (median of 3, or of one
#   run marked * when it took 30 s or more), peak RSS in MB (largest run),
#   unmunch wall time in s ("timeout" at $UNMUNCH_TIMEOUT, 120 s; "fail"),
#   unmunch lines, % of our words the library accepts, % of unmunch's forms
#   that the library accepts and the word rule keeps that we load, the
#   footer's line. Past $SURVEY_SAMPLE (200,000) words, or unmunch lines, a
#   share is of a random sample of that many, marked "~".
# Build the tools first (RelWithDebInfo, as spelling_bench is timed):
#   cmake --build build/default --target spelling_dump spelling_oracle
# The whole script is one block, read before it runs, so that editing the file
# does not change a run under way.
{
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/default
install=0
table=0
survey=${SURVEY_DIR:-/var/tmp/spelling-survey}
out=""
pairs=()
while (($#)); do
  case $1 in
    --install) install=1 ;;
    --table) table=1 ;;
    --build) build=$2; shift ;;
    --out) out=$2; shift ;;
    -h|--help) sed -n '2,31p' "$0"; exit 0 ;;
    *) pairs+=("$1") ;;
  esac
  shift
done
out=${out:-$survey/rows.tsv}
mkdir -p "$survey/extra"
export LC_ALL=C.UTF-8
timeout_s=${UNMUNCH_TIMEOUT:-120}
# Smaller for pairs the library is slow on: eu takes it ms a word.
sample=${SURVEY_SAMPLE:-200000}
dump=$build/bench/spelling_dump
oracle=$build/bench/spelling_oracle

install_all() {
  apt-get install -y -qq hunspell-tools time >/dev/null
  local p
  for p in $(apt-cache search --names-only '^(hunspell|myspell)-' | awk '{print $1}' |
               grep -vE -- '-(tools|dev)$' | sort); do
    [[ $(dpkg-query -W -f '${Status}' "$p" 2>/dev/null) == *'ok installed' ]] && continue
    [[ -d $survey/extra/$p ]] && continue
    # --no-remove: one that conflicts with an installed package is refused.
    if ! DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-remove "$p" >/dev/null 2>&1; then
      echo "unpacking $p (it conflicts with an installed package)" >&2
      (cd "$survey/extra" && apt-get download -qq "$p" >/dev/null 2>&1 &&
         dpkg-deb -x "${p}"_*.deb "$p" && rm -f "${p}"_*.deb)
    fi
  done
}

# The file a path names, following links; an absolute link inside an
# unpacked package points into that package's tree.
resolve() {
  local path=$1 root=$2 target i
  for ((i = 0; i < 20; i++)); do
    [[ -L $path ]] || break
    target=$(readlink "$path")
    if [[ $target == /* ]]; then path=$root$target; else path=$(dirname "$path")/$target; fi
  done
  realpath -e "$path" 2>/dev/null || true
}

# Every distinct pair, one line each: name (the .dic's own, once links are
# followed), .dic path, package, and every name it goes by (comma-separated).
# Installed pairs first, then unpacked ones, whose names get @package.
list_pairs() {
  declare -A owner=() row=()
  local order=() root dir dic real name pkg path
  # Which installed package holds each file (dpkg -S is slow, a call a file).
  while IFS=: read -r pkg path; do
    owner[$path]=${pkg%%:*}
  done < <(grep -HxE '/usr/share/(hunspell|myspell)/.*\.dic' /var/lib/dpkg/info/*.list |
             sed 's|^/var/lib/dpkg/info/\([^:]*\)\.list:|\1:|')
  for root in "" "$survey"/extra/*; do
    for dir in "$root"/usr/share/hunspell "$root"/usr/share/myspell "$root"/usr/share/myspell/dicts; do
      [[ -d $dir ]] || continue
      for dic in "$dir"/*.dic; do
        [[ -e $dic || -L $dic ]] || continue
        real=$(resolve "$dic" "$root")
        [[ -n $real && -f ${real%.dic}.aff ]] || continue
        name=$(basename "$dic" .dic)
        [[ -z $root ]] || name=$name@${root##*/*spell-}
        if [[ -n ${row[$real]:-} ]]; then
          [[ ,${row[$real]##*$'\t'}, == *,$name,* ]] || row[$real]+=,$name
          continue
        fi
        if [[ -z $root ]]; then
          pkg=${owner[$real]:-${owner[$dic]:-?}}
          name=$(basename "$real" .dic)
        else
          pkg=${root##*/}
          name=$(basename "$real" .dic)@${pkg#*spell-}
        fi
        order+=("$real")
        row[$real]=$name$'\t'$real$'\t'$pkg$'\t'$name
        [[ $(basename "$dic" .dic) == "${name%@*}" ]] || row[$real]+=,$(basename "$dic" .dic)${name#"${name%@*}"}
      done
    done
  done
  for real in "${order[@]}"; do printf '%s\n' "${row[$real]}"; done
}

median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

# A random sample of at most $sample lines of a file, the same each run.
sampled() {
  if (($(wc -l < "$1") > sample)); then
    shuf -n "$sample" --random-source=<(openssl enc -aes-256-ctr -pass pass:survey -nosalt \
                                           < /dev/zero 2> /dev/null) "$1"
  else
    cat "$1"
  fi
}

share() { awk -v a="$1" -v b="$2" 'BEGIN { if (b == 0) print "-"; else printf "%.3f", 100 * a / b }'; }

survey_pair() {
  local name=$1 dic=$2 pkg=$3
  local base=${dic%.dic} w=$survey/work
  rm -rf "$w" && mkdir -p "$w"
  # Our load, three times: wall time and peak memory of the whole process.
  local i times=() peak=0 rss
  for i in 1 2 3; do
    /usr/bin/time -f '%e %M' -o "$w/time" "$dump" --count "$dic" > /dev/null 2> "$w/footer" || true
    times+=("$(tail -1 "$w/time" | cut -d' ' -f1)")
    rss=$(tail -1 "$w/time" | cut -d' ' -f2)
    ((rss > peak)) && peak=$rss
    # A load of half a minute is timed once: its spread is small beside it.
    awk -v t="${times[0]}" 'BEGIN { exit !(t >= 30) }' && break
  done
  local wall; wall=$(printf '%s\n' "${times[@]}" | median)
  ((${#times[@]} == 3)) || wall="$wall*"
  # The words, once more, written out.
  "$dump" "$dic" > "$w/ours" 2> "$w/footer" || true
  local footer; footer=$(grep -v '^[0-9]* words$' "$w/footer" | tr '\n\t' '  ' | sed 's/ *$//')
  local words; words=$(wc -l < "$w/ours")
  LC_ALL=C sort -u "$w/ours" > "$w/ours.sorted"
  local dups=$((words - $(wc -l < "$w/ours.sorted")))
  ((dups == 0)) || footer="$footer [$dups duplicate words]"

  # unmunch, in the same run, its output in the dictionary's own encoding.
  local t0 t1 utime ulines
  t0=$(date +%s.%N)
  if timeout "$timeout_s" unmunch "$dic" "$base.aff" > "$w/unmunch" 2> /dev/null; then
    t1=$(date +%s.%N); utime=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.2f", b - a }')
  else
    t1=$(date +%s.%N); utime=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.2f", b - a }')
    ((${utime%.*} >= timeout_s)) && utime="timeout" || utime="$utime(fail)"
  fi
  ulines=$(wc -l < "$w/unmunch")

  # (i) our words the library accepts.
  local mark1="" n1 a1
  ((words > sample)) && mark1="~"
  sampled "$w/ours" > "$w/ours.sample"
  n1=$(wc -l < "$w/ours.sample")
  a1=$("$oracle" accepted "$base.aff" "$dic" "$w/refused" < "$w/ours.sample" | wc -l)
  [[ -s $w/refused ]] && head -20 "$w/refused" > "$survey/refused-$name.txt"

  # (ii) unmunch's forms, in UTF-8 and NFC, that the word rule keeps and the
  # library accepts: the share of them we load.
  local mark2="" n2 f2
  # Past $sample lines, a sample of unmunch's lines (a form listed twice is
  # twice as likely to be drawn).
  ((ulines > sample)) && mark2="~"
  sampled "$w/unmunch" | "$oracle" forms "$base.aff" "$dic" | LC_ALL=C sort -u |
    "$oracle" accepted "$base.aff" "$dic" > "$w/forms.accepted"
  n2=$(wc -l < "$w/forms.accepted")
  f2=$(LC_ALL=C comm -12 "$w/forms.accepted" "$w/ours.sorted" | wc -l)
  LC_ALL=C comm -23 "$w/forms.accepted" "$w/ours.sorted" | head -20 > "$w/missed" || true
  [[ -s $w/missed ]] && cp "$w/missed" "$survey/missed-$name.txt"

  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$name" "$pkg" "$words" "$wall" \
    "$((peak / 1024))" "$utime" "$ulines" "$mark1$(share "$a1" "$n1")" \
    "$mark2$(share "$f2" "$n2")" "$footer" | tee -a "$out"
  rm -rf "$w"
}

# The table: the footer's usual "N words from X.dic and X.aff" left out.
# Targets: 100 % accepted, 99.5 % found, a load within max(2 x unmunch,
# 10 s), a peak within 2 GB (2,048 MB of 1,024 KB), and some words.
print_table() {
  awk -F'\t' '{ last[$1] = $0; if (!($1 in seen)) { seen[$1] = 1; order[++n] = $1 } }
    END { for (i = 1; i <= n; i++) print last[order[i]] }' "$out" |
  awk -F'\t' '
    function num(x) { gsub(/[~*]/, "", x); return x + 0 }
    BEGIN {
      print "| pair | package | words loaded | load, s | peak, MB | `unmunch`, s | `unmunch` lines | ours accepted, % | `unmunch`'"'"'s found, % | footer |"
      print "|---|---|---:|---:|---:|---:|---:|---:|---:|---|"
    }
    {
      note = $10
      sub(/^[0-9]+ words from [^ ]+ and [^ ,]+/, "", note); sub(/^, /, "", note)
      printf "| `%s` | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", $1, $2, $3, $4, $5, $6, $7, $8, $9, note
      why = ""
      if ($8 != "-" && num($8) < 100) why = why sprintf("; accepted %s %%", $8)
      if ($9 != "-" && num($9) < 99.5) why = why sprintf("; found %s %%", $9)
      u = ($6 ~ /^[0-9.]+$/) ? $6 : 0; if ($6 == "timeout") u = 120
      limit = (2 * u > 10) ? 2 * u : 10
      if (num($4) > limit) why = why sprintf("; load %s s over %.1f s", $4, limit)
      if ($5 > 2048) why = why sprintf("; peak %s MB", $5)
      if ($3 == 0) why = why "; 0 words"
      if (why != "") misses[++m] = sprintf("- `%s`: %s", $1, substr(why, 3))
    }
    END { if (m) { print ""; print "Misses:"; for (i = 1; i <= m; i++) print misses[i] } }'
}

if ((table)); then print_table; exit 0; fi
((install)) && install_all
[[ -x $dump && -x $oracle ]] || {
  echo "build the tools first: cmake --build $build --target spelling_dump spelling_oracle" >&2
  exit 1
}
list_pairs > "$survey/pairs.tsv"
# These make millions of forms: last, so the others' rows come first.
big=" ar hu_HU hu_HU@hu hu_HU_u8@hu ko eu gl_ES mn_MN it_IT "
if ((${#pairs[@]} == 0)); then
  while IFS=$'\t' read -r name _; do
    [[ $big == *" $name "* ]] || pairs+=("$name")
  done < "$survey/pairs.tsv"
  for name in $big; do pairs+=("$name"); done
fi
for name in "${pairs[@]}"; do
  row=$(awk -F'\t' -v n="$name" '$1 == n || index("," $4 ",", "," n ",") { print; exit }' "$survey/pairs.tsv")
  if [[ -z $row ]]; then
    echo "$name: no such pair (see $survey/pairs.tsv)" >&2
    continue
  fi
  IFS=$'\t' read -r name dic pkg _ <<< "$row"
  survey_pair "$name" "$dic" "$pkg"
done
exit
}
