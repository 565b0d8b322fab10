#!/bin/sh
# Checks that includes point down only. For every #include "X/..." in a file
# of folder Y, X must lie below Y in the order
#   app -> search -> lists, spelling, host -> text -> support
# (no include goes up, nor sideways between lists, spelling and host), and no
# two folders, subfolders counted as folders of their own, include each
# other. Prints each include that breaks a rule and fails if there is one.
# Usage: check_layers.sh [SOURCE_ROOT], the folder above app/ (by default
# the one above this script).
set -eu
cd "${1:-$(dirname "$0")/..}"

# Each folder's level: a folder may include only folders of a lower level.
level() {
  case "$1" in
    app) echo 5 ;;
    search) echo 4 ;;
    lists | spelling | host) echo 3 ;;
    text) echo 2 ;;
    support) echo 1 ;;
    *) echo 0 ;;
  esac
}

# One line per include of a project header: FILE FROM_FOLDER TO_FOLDER, where
# the folders are the whole folder paths (lists/kernels).
includes=$(
  find app search lists spelling host text support -name '*.h' -o -name '*.cpp' |
    sort |
    while read -r file; do
      sed -nE 's@^[[:space:]]*#[[:space:]]*include[[:space:]]*"([a-z]+(/[^"/]+)*)/[^"/]+".*@\1@p' "$file" |
        while read -r to; do
          echo "$file ${file%/*} $to"
        done
    done
)

status=0
pairs=""
while read -r file from to; do
  [ -n "$file" ] || continue
  top_from=${from%%/*}
  top_to=${to%%/*}
  if [ "$top_from" != "$top_to" ]; then
    level_from=$(level "$top_from")
    level_to=$(level "$top_to")
    if [ "$level_to" -eq 0 ] || [ "$level_to" -ge "$level_from" ]; then
      echo "$file includes $to/, which is not below $top_from/"
      status=1
    fi
  fi
  [ "$from" = "$to" ] || pairs="$pairs$from $to
"
done <<LIST
$includes
LIST

# Folder pairs that include each other, each named once.
loops=$(printf '%s' "$pairs" | sort -u | awk '
  { seen[$1 " " $2] = 1 }
  END { for (p in seen) { split(p, f, " "); if (f[1] < f[2] && seen[f[2] " " f[1]]) print f[1] " and " f[2] " include each other" } }')
if [ -n "$loops" ]; then
  printf '%s\n' "$loops"
  status=1
fi
exit "$status"
