#!/usr/bin/env bash
# The crash campaign's long run (the tests run a short one): the station killed N times (default
# 250) at random moments during sales, copies, start-up recovery, imports, synchronised marks, a
# start while another program holds the base and a recovery with a clock that stands still;
# prints the line "campagne : …" with the sales confirmed, found, lost and doubled and the files
# that fail integrity_check. Builds first if needed, in POSTE_CONSTRUCTION (default build/).
set -euo pipefail
cd "$(dirname "$0")/.."
arrets="${1:-250}"
construction="${POSTE_CONSTRUCTION:-build}"
cmake -S . -B "$construction" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$construction" -j2 --target campagne_test
QUILLMARK_CAMPAGNE_ARRETS="$arrets" "$construction"/tests/campagne_test --gtest_filter='Campagne.*'
