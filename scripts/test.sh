#!/usr/bin/env bash
# Installs what is missing, then configures, builds and runs every test twice:
# in the normal build, and in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer, where any report fails the test that made it.
# Last, the dictionary fuzz target runs for a minute (build/fuzz); any finding
# fails.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh --all
cmake --workflow --preset default
cmake --workflow --preset asan
cmake --workflow --preset fuzz
