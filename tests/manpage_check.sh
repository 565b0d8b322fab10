#!/bin/sh
# Formats a manual page as man shows it on an 80-column terminal and fails on
# any warning from man or groff, which it prints. Exits 77 (skipped) where man
# is missing. Usage: manpage_check.sh PAGE
set -eu
if ! command -v man >/dev/null; then
  echo "man is missing (Debian package man-db): the manual page is not checked"
  exit 77
fi
status=0
warnings=$(MANWIDTH=80 man --warnings -l "$1" 2>&1 >/dev/null) || status=$?
[ -z "$warnings" ] || printf '%s\n' "$warnings"
[ "$status" -eq 0 ] && [ -z "$warnings" ]
