#!/usr/bin/env bash
# Start-up of the station: from launch to the till window shown, against a bare WebKitGTK window
# loading the same page (the fixture till page, which reports ready at once). Runs each N times
# (default 5) in a private desktop and prints the medians and their ratio.
#   bench/demarrage_coquille.sh [N]
set -euo pipefail
cd "$(dirname "$0")/.."
n=${1:-5}
station=build/tests/coquille/quillmark-poste-essai
nue=build/quillmark-fenetre-nue
pages=tests/coquille/pages
for f in "$station" "$nue"; do [ -x "$f" ] || { echo "à construire d'abord : $f" >&2; exit 1; }; done

mesurer() {  # mesurer MOTIF COMMANDE… → milliseconds from launch to MOTIF on its output
  local motif=$1; shift
  local debut fin=""
  debut=$(date +%s%N)
  coproc PROC { exec "$@" 2>&1; }
  while IFS= read -r -u "${PROC[0]}" ligne; do
    if [[ $ligne == *"$motif"* ]]; then fin=$(date +%s%N); break; fi
  done
  kill "$PROC_PID" 2>/dev/null || true
  wait "$PROC_PID" 2>/dev/null || true
  [ -n "$fin" ] || { echo "« $motif » jamais vu : $*" >&2; return 1; }
  echo $(( (fin - debut) / 1000000 ))
}

mediane() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

export -f mesurer mediane
export station nue pages n
tests/coquille/sous-x.sh bash -c '
  racine=$(mktemp -d)
  for i in $(seq "$n"); do
    rm -rf "$racine"/*
    XDG_DATA_HOME=$racine/d XDG_STATE_HOME=$racine/s NO_AT_BRIDGE=1 \
      mesurer "poste prêt" "$station" quillmark://essai/terminer >> "$racine.station"
    NO_AT_BRIDGE=1 mesurer "montré" "$nue" "$pages" >> "$racine.nue"
  done
  s=$(mediane < "$racine.station"); b=$(mediane < "$racine.nue")
  echo "== démarrage jusqu’au poste montré ($n lancements, médianes)"
  echo "station          : $s ms   ($(tr "\n" " " < "$racine.station"))"
  echo "fenêtre WebKit nue : $b ms   ($(tr "\n" " " < "$racine.nue"))"
  awk -v s="$s" -v b="$b" "BEGIN { printf \"rapport station / nue : %.2f\n\", s / b }"
  rm -rf "$racine" "$racine.station" "$racine.nue"
' 2>&1 | grep -v -e dbus-daemon -e SpiRegistry
