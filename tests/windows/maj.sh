#!/usr/bin/env bash
# Signed updates of the installed till under Wine, from the local update server: a tampered
# installer is refused before it runs and the installed version stays; a good one runs silently
# over the program and the new version answers, the data kept. The updater's command is run by the
# installed poste-commande.exe, so the installer replaces the files of a running program.
#
#   bash tests/windows/maj.sh BUILD_WINDOWS    (WINEPREFIX and WINEDEBUG set by the caller)
set -uo pipefail
sortie=$1
racine=$(cd "$(dirname "$0")/../.." && pwd)
version=$(sed -n 's/^project(quillmark_poste VERSION \([0-9.]*\).*/\1/p' "$racine/CMakeLists.txt")
suivante=99.0.0  # what tests/windows/poste_suivant.exe answers
setup=$sortie/quillmark-poste-$version-setup.exe
utilisateur=$(id -un)
profil=$WINEPREFIX/drive_c/users/$utilisateur/AppData
programme="$profil/Local/Programs/Quillmark Poste"
telechargements="$profil/Local/Programs/quillmark-poste/telechargements"
donnees=$profil/Roaming/quillmark.poste
cle_desinstallation='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\quillmark.poste'
echecs=0
echec() { echo "ÉCHEC $1"; echecs=$((echecs + 1)); }
valeur() { wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z]* *//p"; }
version_installee() { wine "$programme/quillmark-poste.exe" --version 2>/dev/null | tr -d '\r'; }
desinstaller() { wine "$programme/desinstaller.exe" /S; wineserver -w; }
commande() { QUILLMARK_POSTE_MAJ_URL=$adresse wine "$programme/poste-commande.exe" "$@"; }

[ -f "$setup" ] || { echo "ÉCHEC $setup absent"; exit 1; }
[ -f "$sortie/tests/poste_suivant.exe" ] || { echo "ÉCHEC $sortie/tests/poste_suivant.exe absent"; exit 1; }
travail=$(mktemp -d)
serveur=
fin() {
  [ -z "$serveur" ] || kill "$serveur" 2>/dev/null
  rm -rf "$travail"
}
trap fin EXIT

[ ! -e "$programme/desinstaller.exe" ] || desinstaller
rm -rf "$donnees" "$profil/Local/quillmark.poste" "$telechargements"
wine "$setup" /S
[ "$(version_installee)" = "quillmark-poste $version" ] || echec "version installée au départ : $(version_installee)"
wine "$programme/poste-commande.exe" base_etat >/dev/null 2>&1 || echec "base de départ"

# The next version's installer: the same files but a till answering $suivante.
mkdir "$travail/suivante" "$travail/publie"
cp "$sortie/tests/poste_suivant.exe" "$travail/suivante/quillmark-poste.exe"
cp "$sortie/poste-commande.exe" "$sortie/WebView2Loader.dll" "$travail/suivante/"
paquet=$travail/quillmark-poste-$suivante-setup.exe
makensis -V1 -DVERSION=$suivante -DDOSSIER="$travail/suivante" -DSORTIE="$paquet" "$racine/cmake/windows/installateur.nsi" ||
  { echo "ÉCHEC installateur $suivante non construit"; exit 1; }
publier() {
  bash "$racine/scripts/maj/publier.sh" --cle "$racine/tests/support/maj/cle-essai.key" --adresse "$adresse" \
    --sortie "$travail/publie" --windows "$paquet" --notes "Plus rapide au comptoir" >/dev/null
}

# The server prints its address once it listens.
exec {flux}< <(exec node "$racine/scripts/maj/serveur.mjs" --dossier "$travail/publie")
serveur=$!
read -r -t 30 adresse <&"$flux" || { echo "ÉCHEC serveur de mises à jour muet"; exit 1; }
publier || { echo "ÉCHEC publier.sh --windows"; exit 1; }
entree=$(node -e 'const m = require(process.argv[1]); const w = m.platforms["windows-x86_64"];
  process.stdout.write(`${m.version} ${w.url} ${w.size}`)' "$travail/publie/poste/latest.json")
[ "$entree" = "$suivante $adresse/quillmark-poste-$suivante-setup.exe $(stat -c %s "$paquet")" ] ||
  echec "entrée windows-x86_64 du manifeste : $entree"

echo "== la version publiée est trouvée"
trouvee=$(commande maj_rechercher '{"delaiMs":15000}' 2>&1 | tr -d '\r')
case "$trouvee" in
  '{"version":"'$suivante'","notes":"Plus rapide au comptoir","date":"'*'"}') ;;
  *) echec "maj_rechercher : $trouvee" ;;
esac

echo "== un installateur altéré après signature est refusé avant de tourner"
python3 -c 'import sys; p = sys.argv[1]; b = bytearray(open(p, "rb").read()); b[len(b) // 2] ^= 0x20; open(p, "wb").write(b)' \
  "$travail/publie/quillmark-poste-$suivante-setup.exe"
erreur=$(commande maj_installer "{\"version\":\"$suivante\"}" 2>&1 >/dev/null)
code=$?
[ "$code" = 1 ] || echec "maj_installer altéré répond $code"
[ "$erreur" = "La signature ne correspond pas au paquet téléchargé." ] || echec "refus de l'installateur altéré : $erreur"
[ "$(version_installee)" = "quillmark-poste $version" ] || echec "version après le refus : $(version_installee)"
[ "$(valeur "$cle_desinstallation" DisplayVersion)" = "$version" ] || echec "l'installateur altéré a tourné"
[ -z "$(ls -A "$telechargements" 2>/dev/null)" ] || echec "téléchargement refusé laissé : $(ls "$telechargements")"

echo "== un installateur signé remplace le programme qui tourne"
publier || echec "publier.sh à nouveau"
reponse=$(commande maj_installer "{\"version\":\"$suivante\"}" 2>"$travail/erreur" | tr -d '\r')
[ "$reponse" = null ] || { echec "maj_installer : $reponse"; cat "$travail/erreur"; }
[ "$(version_installee)" = "quillmark-poste $suivante" ] || echec "--version après la mise à jour : $(version_installee)"
[ "$(valeur "$cle_desinstallation" DisplayVersion)" = "$suivante" ] || echec "version inscrite : $(valeur "$cle_desinstallation" DisplayVersion)"
[ -z "$(ls -A "$telechargements" 2>/dev/null)" ] || echec "téléchargement laissé : $(ls "$telechargements")"
ls "$programme" | grep -q '\.nouveau$' && echec "fichier neuf laissé à côté : $(ls "$programme")"
base=$(wine "$programme/poste-commande.exe" base_etat 2>/dev/null | tr -d '\r')
[ "$base" = '{"durable":true,"incident":null}' ] || echec "base_etat après la mise à jour : $base"
[ -f "$donnees/poste.sqlite3" ] || echec "la mise à jour a perdu la base"

desinstaller
[ ! -e "$programme" ] || { echec "programme laissé après la désinstallation"; ls -la "$programme"; }

[ "$echecs" = 0 ] || { echo "maj.sh : $echecs échec(s)"; exit 1; }
echo "maj.sh : tout est bon"
