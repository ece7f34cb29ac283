#!/usr/bin/env bash
# The real quillmark-poste.exe under Wine, where no WebView2 runtime is installed: it logs why
# under LocalAppData\quillmark.poste, tells the cashier what to install, and stops before its data
# folder (RoamingAppData\quillmark.poste) is made.
#
#   bash tests/windows/coquille.sh BUILD_WINDOWS    (WINEPREFIX and WINEDEBUG set by the caller)
set -uo pipefail
exe=$1/quillmark-poste.exe
utilisateur=$(id -un)
profil=$WINEPREFIX/drive_c/users/$utilisateur/AppData
journal=$profil/Local/quillmark.poste/logs/poste.log
echecs=0
echec() { echo "ÉCHEC $1"; echecs=$((echecs + 1)); }

echo "== sans runtime WebView2"
rm -rf "$profil/Roaming/quillmark.poste" "$profil/Local/quillmark.poste"
erreur=$(wine "$exe" 2>&1 >/dev/null)
code=$?
[ "$code" != 0 ] || echec "le poste sans runtime répond 0"
grep -q "\[ERROR\] poste arrêté, WebView2 indisponible : aucun runtime WebView2 installé" "$journal" 2>/dev/null ||
  { echec "journal sans la ligne WebView2"; cat "$journal" 2>/dev/null; }
case "$erreur" in
  *"Le poste Quillmark a besoin de Microsoft Edge WebView2 Runtime : installez-le depuis https://go.microsoft.com/fwlink/p/?LinkId=2124703 puis relancez le poste."*) ;;
  *) echec "phrase au caissier absente : $erreur" ;;
esac
[ ! -e "$profil/Roaming/quillmark.poste" ] || echec "dossier des données créé sans runtime"

echo "== sans chargeur WebView2 à côté du programme"
seul=$(mktemp -d)
cp "$exe" "$seul/"
rm -f "$journal"
wine "$seul/quillmark-poste.exe" >/dev/null 2>&1 && echec "le poste sans chargeur répond 0"
grep -q "chargeur WebView2 .*introuvable" "$journal" 2>/dev/null || { echec "journal sans le chargeur manquant"; cat "$journal" 2>/dev/null; }
[ ! -e "$profil/Roaming/quillmark.poste" ] || echec "dossier des données créé sans chargeur"
rm -rf "$seul"

[ "$echecs" = 0 ] || { echo "coquille.sh : $echecs échec(s)"; exit 1; }
echo "coquille.sh : tout est bon"
