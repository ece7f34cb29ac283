#!/usr/bin/env bash
# A ticket printed by poste-commande.exe through Wine's spooler reaches a private CUPS queue with
# exactly the bytes the Linux build sends for the same ticket to a queue of the same scheduler.
#
#   bash tests/windows/impression.sh BUILD_WINDOWS POSTE_COMMANDE_LINUX
# Needs root: the private scheduler runs the test backend as root (tests/support/cups_essai.*).
set -euo pipefail
exe=$1/poste-commande.exe
linux=$2
racine=$(cd "$(dirname "$0")/../.." && pwd)
d=$(mktemp -d "${TMPDIR:-/tmp}/poste-cups-XXXXXX")
cupsd_pid=
terminer() {
  local code=$?
  # The scheduler may still be writing into its spool: the folder goes once it has ended.
  if [ -n "$cupsd_pid" ]; then
    kill "$cupsd_pid" 2>/dev/null || true
    wait "$cupsd_pid" 2>/dev/null || true
  fi
  rm -rf "$d" || true
  exit "$code"
}
trap terminer EXIT

for sous in etc spool tmp etat cache journaux windows linux bin/backend xdg; do mkdir -p "$d/$sous"; done
chmod 755 "$d"
for e in /usr/lib/cups/*; do [ "$(basename "$e")" = backend ] || ln -s "$e" "$d/bin/"; done
for e in /usr/lib/cups/backend/*; do ln -s "$e" "$d/bin/backend/"; done
install -m 0700 "$racine/tests/support/cups_essai_backend.sh" "$d/bin/backend/essai"
cat > "$d/cups-files.conf" <<FIN
ServerRoot $d/etc
RequestRoot $d/spool
TempDir $d/tmp
StateDir $d/etat
CacheDir $d/cache
ServerBin $d/bin
AccessLog $d/journaux/access_log
ErrorLog $d/journaux/error_log
PageLog $d/journaux/page_log
FIN
cat > "$d/cupsd.conf" <<FIN
Listen $d/cups.sock
LogLevel info
Browsing No
DefaultShared No
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
FIN
/usr/sbin/cupsd -f -c "$d/cupsd.conf" -s "$d/cups-files.conf" > "$d/journaux/cupsd.out" 2>&1 &
cupsd_pid=$!
export CUPS_SERVER=$d/cups.sock
for _ in $(seq 50); do [ -S "$d/cups.sock" ] && lpstat -r >/dev/null 2>&1 && break; sleep 0.2; done
/usr/sbin/lpadmin -p CaisseWindows -E -v "essai:/imprime$d/windows" -m raw 2>/dev/null
/usr/sbin/lpadmin -p CaisseLinux -E -v "essai:/imprime$d/linux" -m raw 2>/dev/null
/usr/sbin/lpadmin -d CaisseWindows

reglages() {
  printf '{"reglages":{"imprimante":"%s","largeur":58,"couper":true,"impressionAuto":false,"tiroirEspeces":true,"bonsAuto":false,"routesBons":[]}}' "$1"
}
ticket='{"document":{"blocs":[{"type":"texte","texte":"Café","alignement":"centre","gras":true,"double":true},{"type":"saut"},{"type":"separateur"},{"type":"texte","texte":"Œuf à 2,50 €"},{"type":"texte","texte":"Total\t1 000 FCFA","alignement":"droite","gras":true},{"type":"texte","texte":"“merci”","alignement":null}],"couper":true,"ouvrirTiroir":true}}'

# Wine reads the scheduler's queues when its spooler starts: a new server for a new scheduler.
wineserver -k 2>/dev/null || true
wine "$exe" imprimantes_lister > "$d/liste-windows"
grep -q '"CaisseWindows"' "$d/liste-windows" || { echo "imprimantes_lister sous Wine : $(cat "$d/liste-windows")"; exit 1; }
wine "$exe" impression_reglages_enregistrer "$(reglages CaisseWindows)" >/dev/null
printf '%s' "$ticket" | wine "$exe" imprimer - > "$d/reponse-windows"

export XDG_DATA_HOME=$d/xdg/data XDG_STATE_HOME=$d/xdg/state XDG_CONFIG_HOME=$d/xdg/config HOME=$d/xdg
"$linux" impression_reglages_enregistrer "$(reglages CaisseLinux)" >/dev/null
printf '%s' "$ticket" | "$linux" imprimer - > "$d/reponse-linux"

for _ in $(seq 50); do
  [ -n "$(ls "$d/windows"/*.bin 2>/dev/null)" ] && [ -n "$(ls "$d/linux"/*.bin 2>/dev/null)" ] && break
  sleep 0.2
done
echecs=0
[ "$(cat "$d/reponse-windows")" = null ] || { echo "ÉCHEC imprimer sous Wine : $(cat "$d/reponse-windows")"; echecs=1; }
[ "$(ls "$d/windows"/*.bin 2>/dev/null | wc -l)" = 1 ] || { echo "ÉCHEC un seul travail attendu dans la file Windows"; echecs=1; }
[ "$(ls "$d/linux"/*.bin 2>/dev/null | wc -l)" = 1 ] || { echo "ÉCHEC un seul travail attendu dans la file Linux"; echecs=1; }
if [ $echecs = 0 ]; then
  if cmp "$d/windows"/*.bin "$d/linux"/*.bin; then
    echo "impression.sh : le ticket de Windows est celui de Linux, octet pour octet ($(wc -c < "$d"/linux/*.bin) octets)"
  else
    echo "ÉCHEC octets différents"; od -An -tx1 "$d/windows"/*.bin; od -An -tx1 "$d/linux"/*.bin; echecs=1
  fi
  titre=$(cat "$d/windows"/*.titre)
  [ "$titre" = "Quillmark - ticket" ] || { echo "ÉCHEC titre du travail sous Wine : $titre"; echecs=1; }
fi
exit $echecs
