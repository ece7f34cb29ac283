#!/usr/bin/env bash
# The real station's start up to its home screen, online then offline (the stand-in stopped), in
# one run; prints both medians and the ratio offline / online.
#   bench/demarrage_hors_ligne.sh [N]   (stop scripts/lancer.sh first: the stand-in takes its port)
set -euo pipefail
cd "$(dirname "$0")/.."
b=build/tests/coquille/bench_demarrage_hors_ligne
[ -x "$b" ] || { echo "à construire d'abord : $b" >&2; exit 1; }
url=$(grep -E '^POSTE_SERVICE_URL:' build/CMakeCache.txt | cut -d= -f2-)
QUILLMARK_POSTE=$PWD/build/quillmark-poste QUILLMARK_POSTE_SERVICE_URL=$url SERVICE_ESSAI_DIR=$PWD/service-essai \
  QUILLMARK_POSTE_SANS_TROUSSEAU=1 NO_AT_BRIDGE=1 \
  tests/coquille/sous-x.sh "$b" "${1:-5}" 2>&1 | grep -v -e dbus-daemon -e SpiRegistry
