#!/bin/sh
# Makes the Debian package of a build with CPack, into a scratch folder, and
# runs lintian on it: any error or warning fails; info lines are shown and
# pass. Exits 77 (skipped) where lintian, or what CPack needs for a Debian
# package, is missing.
# Usage: package_check.sh CPACK CPACK_CONFIG SCRATCH
set -eu
cpack=$1 config=$2 scratch=$3
for tool in lintian:lintian dpkg-deb:dpkg dpkg-shlibdeps:dpkg-dev; do
  if ! command -v "${tool%%:*}" >/dev/null; then
    echo "${tool%%:*} is missing (Debian package ${tool#*:}): the package is not checked"
    exit 77
  fi
done
rm -rf "$scratch"
"$cpack" -G DEB --config "$config" -B "$scratch"
status=0
for deb in "$scratch"/*.deb; do
  echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"
  output=$(lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb" 2>&1) ||
    status=$?
  # Root is warned against, not refused; that line says nothing about the package.
  printf '%s\n' "$output" | grep -v '^running with root privileges is not recommended!$' || true
done
exit "$status"
