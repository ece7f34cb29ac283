#!/usr/bin/env bash
# Builds the whole station and opens the till on this machine, with the demo shop of the stand-in
# hosted service when this checkout has it. Arguments are passed to the station (e.g. a
# quillmark: link).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/paquets.sh
bash scripts/npm.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<'MSG'
Aucun affichage graphique sur cette machine (ni DISPLAY ni WAYLAND_DISPLAY) : le poste de caisse
est construit (build/quillmark-poste) mais ne peut pas ouvrir sa fenêtre ici.
Lancez ce script depuis une session de bureau, ou essayez-le dans un bureau privé :
    tests/coquille/sous-x.sh build/quillmark-poste
MSG
  exit 1
fi

# The stand-in hosted service, on 127.0.0.1:54321 (the build's default service address), unless
# something already answers there.
service=""
if [ -d service-essai ] && [ -f scripts/service-essai.sh ] &&
   ! curl -s -o /dev/null --max-time 1 http://127.0.0.1:54321/; then
  bash scripts/service-essai.sh &
  service=$!
  trap 'kill "$service" 2>/dev/null || true' EXIT
  for _ in $(seq 100); do
    curl -s -o /dev/null --max-time 1 http://127.0.0.1:54321/ && break
    sleep 0.2
  done
fi

# Single instance and the hand-over of links need a session bus.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  dbus-run-session -- build/quillmark-poste "$@"
else
  build/quillmark-poste "$@"
fi
