#!/usr/bin/env bash
# Installs what is missing, builds, and runs quillon.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
if [ -f tests/data/sample.vesk ]; then
  exec ./build/quillon/quillon -n -r tests/data/sample.vesk "$@"
else
  exec ./build/quillon/quillon --version
fi
