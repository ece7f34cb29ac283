#!/usr/bin/env bash
# The replay's crash campaign, long run (the tests run a short one): sales queued in the station,
# replayed by the till page's own queue controller against a stand-in on a port of its own, the till
# and its station killed N times (default 200) during replays and the stand-in's answers cut at
# random; prints the line "campagne de rejeu : …" with the sales cashed, held by the service,
# doubled, lost, refused and still waiting. Builds poste-commande first if needed.
set -euo pipefail
cd "$(dirname "$0")/.."
arrets="${1:-200}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2 --target poste-commande
QUILLMARK_CAMPAGNE_ARRETS="$arrets" QUILLMARK_POSTE_COMMANDE="$PWD/build/poste-commande" \
  service-essai/node_modules/.bin/tsx tests/rejeu/campagne.mts
