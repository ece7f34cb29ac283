#!/usr/bin/env bash
# The real station offline: the touch on "Encaisser" to the sale kept in the queue, against a bare
# file_ajouter of the same sale; prints both medians and their ratio.
#   bench/encaissement_hors_ligne.sh [N]   (stop scripts/lancer.sh first: the stand-in takes its port)
set -euo pipefail
cd "$(dirname "$0")/.."
b=build/tests/coquille/bench_encaissement_hors_ligne
[ -x "$b" ] || { echo "à construire d'abord : $b" >&2; exit 1; }
url=$(grep -E '^POSTE_SERVICE_URL:' build/CMakeCache.txt | cut -d= -f2-)
QUILLMARK_POSTE=$PWD/build/quillmark-poste QUILLMARK_POSTE_SERVICE_URL=$url SERVICE_ESSAI_DIR=$PWD/service-essai \
  QUILLMARK_POSTE_SANS_TROUSSEAU=1 NO_AT_BRIDGE=1 \
  tests/coquille/sous-x.sh "$b" "${1:-20}" 2>&1 | grep -v -e dbus-daemon -e SpiRegistry
