#!/usr/bin/env bash
# Runs every test of the station on this machine: installs what is missing (Debian and npm
# packages, those of the tests included), builds, then runs ctest (C++ tests, the interface's and
# the stand-in service's tests, browser and window tests, the Debian package). Benchmarks are built
# here but run by scripts/bench.sh. Arguments go to ctest (e.g. -R coquille_parcours).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/paquets.sh --tests
bash scripts/npm.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j2 --timeout 600 "$@"
