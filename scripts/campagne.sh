#!/usr/bin/env bash
# The crash campaign's long run (the tests run a short one): the station killed N times (default
# 250) at random moments during sales, copies, start-up recovery, imports and synchronised marks;
# prints the line "campagne : …" with the sales confirmed, found, lost and doubled and the files
# that fail integrity_check. Builds first if needed.
set -euo pipefail
cd "$(dirname "$0")/.."
arrets="${1:-250}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2 --target campagne_test
QUILLMARK_CAMPAGNE_ARRETS="$arrets" build/tests/campagne_test --gtest_filter='Campagne.*'
