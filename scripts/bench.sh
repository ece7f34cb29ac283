#!/usr/bin/env bash
# Builds and runs the benchmarks; each prints its measures and its ratio against the bare
# operation it is compared with. Benchmarks never decide whether the tests pass.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/paquets.sh --tests
bash scripts/npm.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
cmake --build build -j"$(nproc)"
for b in build/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" "$@"
done
for s in bench/*.sh; do
  [ -f "$s" ] || continue
  echo "== $(basename "$s")"
  bash "$s"
done
for s in bench/*.mts; do
  [ -f "$s" ] || continue
  echo "== $(basename "$s")"
  service-essai/node_modules/.bin/tsx "$s"
done
