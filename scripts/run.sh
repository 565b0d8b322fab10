#!/usr/bin/env bash
# Installs what building and running the program needs (nothing of the tests),
# builds the program alone, optimised, and opens its window.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
cmake --preset release
cmake --build --preset release
exec ./build/release/app/tarnwick
