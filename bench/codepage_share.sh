#!/usr/bin/env bash
# How often 8-bit word lists load in their own code page: Debian's word lists
# and the words of its spelling dictionaries, written in each legacy code page
# they can be written in, whole and in random stretches (codepage_share).
#   bench/codepage_share.sh [build/default]
# Installs the lists it needs (wpolish, wbulgarian, wukrainian, ... and
# hunspell-he, -ar, -th, -tr, -lt).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
./scripts/deps.sh wfrench wspanish wngerman witalian wportuguese wdanish wswedish \
  wpolish wbulgarian wukrainian hunspell-ru hunspell-el hunspell-cs hunspell-he \
  hunspell-ar hunspell-th hunspell-tr hunspell-lt
tool=$build/bench/codepage_share
d=/usr/share/dict
h=$(mktemp -d)
trap 'rm -rf "$h"' EXIT
# A spelling dictionary's words in UTF-8, without their flags.
for pair in ru_RU:UTF-8 el_GR:ISO-8859-7 cs_CZ:UTF-8 he_IL:UTF-8 ar:UTF-8 th_TH:UTF-8 \
            tr_TR:UTF-8 lt_LT:ISO-8859-13; do
  name=${pair%%:*}
  iconv -f "${pair#*:}" -t UTF-8 "/usr/share/hunspell/$name.dic" | sed 's|/.*||' > "$h/$name.txt"
done
"$tool" windows-1252 $d/french $d/spanish $d/ngerman $d/italian $d/portuguese $d/danish $d/swedish
"$tool" ISO-8859-15 $d/french $d/ngerman
"$tool" windows-1250 $d/polish "$h/cs_CZ.txt"
"$tool" ISO-8859-2 $d/polish "$h/cs_CZ.txt"
"$tool" windows-1251 "$h/ru_RU.txt" $d/bulgarian $d/ukrainian
"$tool" KOI8-R "$h/ru_RU.txt"
"$tool" KOI8-U $d/ukrainian
"$tool" ISO-8859-5 "$h/ru_RU.txt" $d/bulgarian
"$tool" windows-1253 "$h/el_GR.txt"
"$tool" ISO-8859-7 "$h/el_GR.txt"
"$tool" windows-1255 "$h/he_IL.txt"
"$tool" ISO-8859-8 "$h/he_IL.txt"
"$tool" windows-1256 "$h/ar.txt"
"$tool" ISO-8859-6 "$h/ar.txt"
"$tool" windows-874 "$h/th_TH.txt"
"$tool" windows-1254 "$h/tr_TR.txt"
"$tool" windows-1257 "$h/lt_LT.txt"
"$tool" ISO-8859-13 "$h/lt_LT.txt"
