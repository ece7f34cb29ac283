#!/usr/bin/env bash
# Runs every test of the station on this machine: installs what is missing (Debian and npm
# packages), builds, then runs ctest (C++ tests, the interface's and the stand-in service's tests,
# browser and window tests). Benchmarks are built here but run by scripts/bench.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/paquets.sh
bash scripts/npm.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j2 --timeout 600 "$@"
