#!/usr/bin/env bash
# Builds the station (without its tests) and opens the till on this machine, with the demo shop of
# the stand-in hosted service when this checkout has it; the stand-in started here stops with the
# till.
#
#   scripts/lancer.sh [--sans-service] [ARGUMENTS…]
#
# --sans-service opens the till without starting the stand-in (the offline demo). Other arguments
# are passed to the station (e.g. a quillmark: link).
set -euo pipefail
cd "$(dirname "$0")/.."

avec_service=1
if [ "${1:-}" = "--sans-service" ]; then avec_service=0; shift; fi

bash scripts/paquets.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
cmake --build build -j"$(nproc)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<'MSG'
Aucun affichage graphique ici (ni DISPLAY ni WAYLAND_DISPLAY) : le poste de caisse est construit
(build/quillmark-poste) mais sa fenêtre ne peut pas s'ouvrir.
Pour voir la caisse, lancez ce même script depuis une session de bureau de cette machine, ou à
travers « ssh -X » depuis un ordinateur qui a un écran.
Sans écran, les parcours de la vraie caisse (connexion, espace, verrou, PIN, hors ligne) tournent
dans un bureau privé contre le service de démonstration :
    bash scripts/tester.sh -R coquille_parcours
MSG
  exit 1
fi

# The stand-in hosted service, on 127.0.0.1:54321 (the build's default service address), unless
# something already answers there.
service=""
if [ "$avec_service" -eq 1 ] && [ -d service-essai ] && [ -f scripts/service-essai.sh ] &&
   ! curl -s -o /dev/null --max-time 1 http://127.0.0.1:54321/; then
  bash scripts/service-essai.sh &
  service=$!
  trap 'kill "$service" 2>/dev/null || true' EXIT
  for _ in $(seq 100); do
    curl -s -o /dev/null --max-time 1 http://127.0.0.1:54321/ && break
    sleep 0.2
  done
fi

if [ "$avec_service" -eq 0 ] && curl -s -o /dev/null --max-time 1 http://127.0.0.1:54321/; then
  echo "Un service répond encore sur 127.0.0.1:54321 : arrêtez-le, sinon le poste ne sera pas hors ligne." >&2
fi

# Single instance and the hand-over of links need a session bus.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  dbus-run-session -- build/quillmark-poste "$@"
else
  build/quillmark-poste "$@"
fi
