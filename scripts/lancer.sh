#!/usr/bin/env bash
# Builds the station (without its tests) and opens the till on this machine, with the demo shop of
# the stand-in hosted service when this checkout has it; the stand-in started here stops with the
# till.
#
#   scripts/lancer.sh [--sans-service] [--boutique-neuve] [ARGUMENTS…]
#
# --sans-service opens the till without starting the stand-in (the offline demo). Other arguments
# are passed to the station (e.g. a quillmark: link).
#
# The demo shop's data stay between runs in the user's own folder,
# ${XDG_DATA_HOME:-~/.local/share}/quillmark-poste/service-essai (as root,
# /var/lib/quillmark-poste/service-essai: the cluster's owner, postgres, cannot enter root's home);
# --boutique-neuve starts a fresh demo shop, the previous data moved aside to service-essai.precedente.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -eq 0 ]; then
  donnees_service=/var/lib/quillmark-poste/service-essai
else
  donnees_service="${XDG_DATA_HOME:-$HOME/.local/share}/quillmark-poste/service-essai"
fi

avec_service=1 boutique_neuve=0
while [ $# -gt 0 ]; do
  case "$1" in
    --sans-service) avec_service=0; shift ;;
    --boutique-neuve) boutique_neuve=1; shift ;;
    *) break ;;
  esac
done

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
# something already answers there. Ready once it prints its one line; stopped (with its database)
# when the till closes.
service=""
if [ "$avec_service" -eq 1 ] && [ -d service-essai ] && [ -f scripts/service-essai.sh ] &&
   ! curl -s -o /dev/null --max-time 1 http://127.0.0.1:54321/; then
  if [ "$boutique_neuve" -eq 1 ] && [ -e "$donnees_service" ]; then
    rm -rf -- "$donnees_service.precedente"
    mv -- "$donnees_service" "$donnees_service.precedente"
  fi
  mkdir -p "$donnees_service"
  [ -d "$donnees_service/postgres" ] || echo "Première ouverture de la boutique de démonstration : sa base se prépare…" >&2
  exec {sortie_service}< <(exec bash scripts/service-essai.sh --donnees "$donnees_service")
  service=$!
  trap 'kill "$service" 2>/dev/null && wait "$service" 2>/dev/null || true' EXIT
  if ! read -r -u "$sortie_service" _; then
    echo "Le service de démonstration n'a pas démarré : le poste s'ouvre sans lui." >&2
  fi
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
