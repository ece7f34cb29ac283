#!/usr/bin/env bash
# The Debian package that cpack makes from the build folder: the station in /usr/bin and working,
# its desktop entry as the handler of quillmark: links with its icon, and the packages of the
# libraries it needs among its dependencies.
#
#   tests/paquet_deb.sh DOSSIER_DE_CONSTRUCTION VERSION
set -euo pipefail
construction=$1
version=$2
sortie=$(mktemp -d /tmp/paquet-essai.XXXXXX)
trap 'rm -rf "$sortie"' EXIT

echecs=0
echec() { echo "ÉCHEC : $*" >&2; echecs=$((echecs + 1)); }

if ! (cd "$construction" && cpack -G DEB -B "$sortie" >"$sortie/cpack.log" 2>&1); then
  cat "$sortie/cpack.log" >&2
  exit 1
fi
deb=$(ls "$sortie"/quillmark-poste_"$version"_*.deb)
dpkg-deb -x "$deb" "$sortie/racine"
racine=$sortie/racine

for f in usr/bin/quillmark-poste usr/share/applications/quillmark-poste.desktop \
         usr/share/icons/hicolor/scalable/apps/quillmark-poste.svg; do
  [ -f "$racine/$f" ] || echec "/$f absent du paquet"
done

bureau=$racine/usr/share/applications/quillmark-poste.desktop
if [ -f "$bureau" ]; then
  grep -qx 'MimeType=.*x-scheme-handler/quillmark;.*' "$bureau" || echec "pas de x-scheme-handler/quillmark"
  grep -qx 'Exec=quillmark-poste %u' "$bureau" || echec "Exec ne passe pas le lien"
  grep -qx 'Icon=quillmark-poste' "$bureau" || echec "pas d'icône"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$bureau" || echec "entrée de bureau invalide"
  fi
fi

annonce=$("$racine/usr/bin/quillmark-poste" --version 2>&1) || true
[ "$annonce" = "quillmark-poste $version" ] || echec "quillmark-poste --version : « $annonce »"

dependances=$(dpkg-deb -f "$deb" Depends)
for paquet in libwebkit2gtk-4.1-0 libgtk-3-0 libcups2 libsecret-1-0 libssl3 libsqlite3-0 libutf8proc2; do
  [[ ", $dependances," == *", $paquet "* || ", $dependances," == *", $paquet,"* ]] ||
    echec "$paquet absent des dépendances : $dependances"
done

[ "$echecs" -eq 0 ] && echo "paquet $(basename "$deb") : fichiers, entrée de bureau, version et dépendances conformes"
[ "$echecs" -eq 0 ]
