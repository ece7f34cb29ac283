#!/usr/bin/env bash
# Builds a release package of the station, signs it with minisign and writes the update manifest.
#
#   scripts/maj/publier.sh --cle SECRETE.key --adresse URL --sortie DOSSIER
#                          [--executable build/quillmark-poste] [--notes TEXTE]
#
# DOSSIER receives quillmark-poste-VERSION-linux-ARCH.tar.gz (the executable and a VERSION file),
# its .minisig, and poste/latest.json, whose package address is URL/<package name>: copy DOSSIER
# as it is to the update host. VERSION is what the executable answers to --version. The secret key
# is minisign's (`minisign -G`); minisign asks for its password when it has one.
set -euo pipefail

executable=build/quillmark-poste
cle= adresse= sortie= notes=
while [ $# -gt 0 ]; do
  case "$1" in
    --cle) cle=$2; shift 2 ;;
    --adresse) adresse=${2%/}; shift 2 ;;
    --sortie) sortie=$2; shift 2 ;;
    --executable) executable=$2; shift 2 ;;
    --notes) notes=$2; shift 2 ;;
    *) echo "option inconnue : $1" >&2; exit 2 ;;
  esac
done
if [ -z "$cle" ] || [ -z "$adresse" ] || [ -z "$sortie" ]; then
  sed -n '2,12p' "$0" >&2
  exit 2
fi
command -v minisign >/dev/null || { echo "minisign absent : apt install minisign" >&2; exit 1; }

version=$("$executable" --version | awk '{print $2}')
case "$version" in
  [0-9]*) ;;
  *) echo "version illisible : « $version »" >&2; exit 1 ;;
esac
plateforme="linux-$(uname -m)"
nom="quillmark-poste-$version-$plateforme.tar.gz"

mkdir -p "$sortie/poste"
contenu=$(mktemp -d)
trap 'rm -rf "$contenu"' EXIT
install -m 0755 "$executable" "$contenu/quillmark-poste"
printf '%s\n' "$version" > "$contenu/VERSION"
tar --create --gzip --owner=0 --group=0 --numeric-owner --file "$sortie/$nom" -C "$contenu" quillmark-poste VERSION

rm -f "$sortie/$nom.minisig"
minisign -S -s "$cle" -m "$sortie/$nom" -t "quillmark-poste $version $plateforme" >/dev/null

VERSION="$version" NOTES="$notes" PLATEFORME="$plateforme" URL="$adresse/$nom" \
SIGNATURE="$(base64 -w0 "$sortie/$nom.minisig")" DATE="$(date -u +%Y-%m-%dT%H:%M:%SZ)" \
node -e '
  const e = process.env;
  const m = { version: e.VERSION, notes: e.NOTES, pub_date: e.DATE,
              platforms: { [e.PLATEFORME]: { url: e.URL, signature: e.SIGNATURE } } };
  process.stdout.write(JSON.stringify(m, null, 2) + "\n");
' > "$sortie/poste/latest.json"
echo "$sortie/$nom"
