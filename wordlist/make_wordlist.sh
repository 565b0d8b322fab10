#!/bin/sh
# Makes a word list in the dictionary format from a system word list: only the
# lines that are lower-case words of the letters a to z, in byte order (so
# grouped by first letter, a to z), each once, each ended by CR LF.
# Usage: make_wordlist.sh SOURCE DESTINATION
set -eu
LC_ALL=C grep -x '[a-z][a-z]*' "$1" | LC_ALL=C sort -u | sed 's/$/\r/' >"$2.tmp"
mv "$2.tmp" "$2"
