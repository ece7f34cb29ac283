#!/usr/bin/env bash
# Memory of the real station (its process and the web processes it starts, PSS added up) after
# sign-in, after 50 counter sales and after 1 000, and the growth from 50 to 1 000 (target < 10 %).
# Shares the stand-in's port and the desktop lock with the real-window tests.
#   bench/memoire_ventes.sh [N]
set -euo pipefail
cd "$(dirname "$0")/.."
b=build/tests/coquille/bench_memoire_ventes
[ -x "$b" ] || { echo "à construire d'abord : $b" >&2; exit 1; }
url=$(grep -E '^POSTE_SERVICE_URL:' build/CMakeCache.txt | cut -d= -f2-)
QUILLMARK_POSTE=$PWD/build/quillmark-poste QUILLMARK_POSTE_SERVICE_URL=$url SERVICE_ESSAI_DIR=$PWD/service-essai \
  QUILLMARK_POSTE_SANS_TROUSSEAU=1 NO_AT_BRIDGE=1 \
  flock /tmp/quillmark-fenetre.lock tests/coquille/sous-x.sh "$b" "${1:-1000}" 2>&1 | grep -v -e dbus-daemon -e SpiRegistry
