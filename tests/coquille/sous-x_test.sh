#!/usr/bin/env bash
# Stopping sous-x.sh by a signal leaves none of its processes: X server, openbox, dbus-run-session,
# the session bus, the command and the command's own children.
set -euo pipefail
ici=$(cd "$(dirname "$0")" && pwd)
travail=$(mktemp -d /tmp/sous-x-essai.XXXXXX)
trap 'rm -rf "$travail"' EXIT

descendants() {
  local p
  for p in $(pgrep -P "$1" || true); do
    echo "$p"
    descendants "$p"
  done
}

echecs=0
for signal in TERM INT HUP; do
  rm -f "$travail/pret" "$travail/sortie"
  # INT is ignored by a shell's background jobs: the script gets it back through perl.
  perl -e '$SIG{INT} = "DEFAULT"; exec @ARGV or die' \
    "$ici/sous-x.sh" bash -c 'sleep 1000 & touch "$1/pret"; wait' _ "$travail" 2>"$travail/sortie" &
  script=$!
  # A loaded machine may take a while to start an X server.
  for _ in $(seq 1200); do [ -f "$travail/pret" ] && break; sleep 0.1; done
  if [ ! -f "$travail/pret" ]; then
    echo "SIG$signal : la commande n'a pas démarré dans son bureau" >&2
    kill -TERM "$script" 2>/dev/null || true
    wait "$script" || true
    cat "$travail/sortie" >&2
    exit 1
  fi
  mapfile -t arbre < <(descendants "$script")
  noms=$(for p in "${arbre[@]}"; do ps -o comm= -p "$p" 2>/dev/null || true; done | sort | tr '\n' ' ')
  # The session and the command must be there; the window manager may still be starting.
  for attendu in dbus-daemon dbus-run-sessio sleep; do
    if [[ " $noms" != *" $attendu"* ]]; then
      echo "SIG$signal : $attendu absent de l'arbre ($noms)" >&2
      kill -TERM "$script" 2>/dev/null || true
      wait "$script" || true
      exit 1
    fi
  done

  kill "-$signal" "$script"
  set +e
  wait "$script"
  statut=$?
  set -e
  restants=()
  for _ in $(seq 100); do
    restants=()
    for p in "${arbre[@]}"; do
      etat=$(ps -o stat= -p "$p" 2>/dev/null || true)
      [ -n "$etat" ] && [[ "$etat" != Z* ]] && restants+=("$p $(ps -o comm= -p "$p")")
    done
    [ ${#restants[@]} -eq 0 ] && break
    sleep 0.1
  done
  if [ ${#restants[@]} -gt 0 ]; then
    echo "SIG$signal : processus restants : ${restants[*]}" >&2
    echecs=$((echecs + 1))
  elif [ "$statut" -eq 0 ]; then
    echo "SIG$signal : sous-x.sh a répondu 0 après un arrêt" >&2
    echecs=$((echecs + 1))
  else
    echo "SIG$signal : tout est arrêté (statut $statut, ${#arbre[@]} processus)"
  fi
done
[ "$echecs" -eq 0 ]
