#!/usr/bin/env bash
# Runs every test of the station on this machine: installs what is missing (Debian and npm
# packages, those of the tests included), builds, then runs ctest (C++ tests, the interface's and
# the stand-in service's tests, browser and window tests, the Debian package). Benchmarks are built
# here but run by scripts/bench.sh. Arguments go to ctest (e.g. -R coquille_parcours).
#
# QUILLMARK_ESSAI_MAINTENANT=2026-12-31T23:30:00Z runs the tests (not the build) on a clock that
# starts at that instant, UTC, for every process they start (libfaketime): the station, its
# windows, the stand-in, Chromium, CUPS.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/paquets.sh --tests
bash scripts/npm.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
cmake --build build -j"$(nproc)"
if [ -n "${QUILLMARK_ESSAI_MAINTENANT:-}" ]; then
  depart=$(date -u -d "$QUILLMARK_ESSAI_MAINTENANT" '+%Y-%m-%d %H:%M:%S')
  export TZ=UTC FAKETIME_DONT_FAKE_MONOTONIC=1
  exec faketime "$depart" ctest --test-dir build --output-on-failure -j2 --timeout 600 "$@"
fi
ctest --test-dir build --output-on-failure -j2 --timeout 600 "$@"
