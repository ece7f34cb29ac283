#!/usr/bin/env bash
# The per-user installer under Wine, judged by what it leaves (NSIS answers 0 whatever happened):
# the programs under LocalAppData\Programs, the quillmark: handler and the uninstall entry under
# HKCU, the installed tools answering; a newer version over an older one keeping the data; the
# uninstaller taking the program away and leaving the data folder and the logs.
#
#   bash tests/windows/installateur.sh BUILD_WINDOWS    (WINEPREFIX and WINEDEBUG set by the caller)
set -uo pipefail
sortie=$1
racine=$(cd "$(dirname "$0")/../.." && pwd)
version=$(sed -n 's/^project(quillmark_poste VERSION \([0-9.]*\).*/\1/p' "$racine/CMakeLists.txt")
setup=$sortie/quillmark-poste-$version-setup.exe
utilisateur=$(id -un)
profil=$WINEPREFIX/drive_c/users/$utilisateur/AppData
programme="$profil/Local/Programs/Quillmark Poste"
donnees=$profil/Roaming/quillmark.poste
journal=$profil/Local/quillmark.poste/logs/poste.log
cle_desinstallation='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\quillmark.poste'
echecs=0
echec() { echo "ÉCHEC $1"; echecs=$((echecs + 1)); }
valeur() { wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z]* *//p"; }
defaut() { wine reg query "$1" /ve 2>/dev/null | tr -d '\r' | sed -n 's/^ *(Default) *REG_[A-Z]* *//p'; }
# The uninstaller runs again from a temporary copy and returns at once: done when Wine's server has
# no process of this prefix left.
desinstaller() { wine "$programme/desinstaller.exe" /S; wineserver -w; }

[ -f "$setup" ] || { echo "ÉCHEC $setup absent"; exit 1; }
[ ! -e "$programme/desinstaller.exe" ] || desinstaller
rm -rf "$donnees" "$profil/Local/quillmark.poste"

echo "== une version plus ancienne, puis celle-ci par-dessus"
ancien=$(mktemp -d)
makensis -V1 -DVERSION=0.0.1 -DDOSSIER="$sortie" -DSORTIE="$ancien/ancien-setup.exe" "$racine/cmake/windows/installateur.nsi" ||
  echec "installateur ancien non construit"
wine "$ancien/ancien-setup.exe" /S
[ "$(valeur "$cle_desinstallation" DisplayVersion)" = 0.0.1 ] || echec "version ancienne non inscrite"
base=$(wine "$programme/poste-commande.exe" base_etat 2>/dev/null | tr -d '\r')
[ "$base" = '{"durable":true,"incident":null}' ] || echec "base_etat de l'ancienne version : $base"
[ -f "$donnees/poste.sqlite3" ] || echec "base de l'ancienne version absente"
wine "$setup" /S
rm -rf "$ancien"

echo "== ce que l'installation laisse"
for f in quillmark-poste.exe poste-commande.exe WebView2Loader.dll desinstaller.exe; do
  [ -f "$programme/$f" ] || echec "$f absent de LocalAppData\\Programs\\Quillmark Poste"
done
[ -f "$profil/Roaming/Microsoft/Windows/Start Menu/Programs/Quillmark Poste.lnk" ] || echec "raccourci du menu Démarrer absent"
commande=$(defaut 'HKCU\Software\Classes\quillmark\shell\open\command')
case "$commande" in
  *'AppData\Local\Programs\Quillmark Poste\quillmark-poste.exe" "%1"') ;;
  *) echec "gestionnaire quillmark: : $commande" ;;
esac
wine reg query 'HKCU\Software\Classes\quillmark' /v 'URL Protocol' >/dev/null 2>&1 || echec "quillmark: n'est pas un protocole"
[ "$(valeur "$cle_desinstallation" DisplayVersion)" = "$version" ] || echec "version installée : $(valeur "$cle_desinstallation" DisplayVersion)"
case "$(valeur "$cle_desinstallation" UninstallString)" in
  *'Quillmark Poste\desinstaller.exe"') ;;
  *) echec "entrée de désinstallation : $(valeur "$cle_desinstallation" UninstallString)" ;;
esac
[ -f "$donnees/poste.sqlite3" ] || echec "la nouvelle version a perdu la base"
base=$(wine "$programme/poste-commande.exe" base_etat 2>/dev/null | tr -d '\r')
[ "$base" = '{"durable":true,"incident":null}' ] || echec "base_etat installé : $base"
v=$(wine "$programme/quillmark-poste.exe" --version 2>/dev/null | tr -d '\r')
[ "$v" = "quillmark-poste $version" ] || echec "--version installé : $v"

echo "== le poste installé sans runtime WebView2"
rm -f "$journal"
wine "$programme/quillmark-poste.exe" >/dev/null 2>&1 && echec "le poste installé sans runtime répond 0"
grep -q "WebView2 indisponible" "$journal" 2>/dev/null || { echec "journal du poste installé sans WebView2"; cat "$journal" 2>/dev/null; }

echo "== désinstallation"
desinstaller
[ ! -e "$programme" ] || { echec "programme laissé"; ls -la "$programme"; }
[ ! -e "$profil/Roaming/Microsoft/Windows/Start Menu/Programs/Quillmark Poste.lnk" ] || echec "raccourci laissé"
wine reg query 'HKCU\Software\Classes\quillmark' >/dev/null 2>&1 && echec "gestionnaire quillmark: laissé"
wine reg query "$cle_desinstallation" >/dev/null 2>&1 && echec "entrée de désinstallation laissée"
[ -f "$donnees/poste.sqlite3" ] || echec "la désinstallation a pris la base"
[ -f "$journal" ] || echec "la désinstallation a pris les journaux"

[ "$echecs" = 0 ] || { echo "installateur.sh : $echecs échec(s)"; exit 1; }
echo "installateur.sh : tout est bon"
