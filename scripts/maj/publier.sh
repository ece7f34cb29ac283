#!/usr/bin/env bash
# Builds the release packages of the station, signs them with minisign and writes the update manifest.
#
#   scripts/maj/publier.sh --cle SECRETE.key --adresse URL --sortie DOSSIER
#                          [--executable build/quillmark-poste] [--windows SETUP.exe] [--notes TEXTE]
#
# Linux (--executable, the default when --windows is not given): DOSSIER receives
# quillmark-poste-VERSION-linux-ARCH.tar.gz (the executable and a VERSION file), VERSION being what
# the executable answers to --version. Windows (--windows): the per-user installer
# quillmark-poste-VERSION-setup.exe that build-windows/ holds, copied as it is, VERSION read from
# its name. Each package gets its .minisig, and poste/latest.json its entry (platforms
# linux-ARCH, windows-x86_64) with the address URL/<package name>; an entry already there for the
# same version is kept, so each system may be published on its own. Copy DOSSIER as it is to the
# update host. The secret key is minisign's (`minisign -G`); minisign asks for its password when
# it has one.
set -euo pipefail

executable= windows= cle= adresse= sortie= notes=
while [ $# -gt 0 ]; do
  case "$1" in
    --cle) cle=$2; shift 2 ;;
    --adresse) adresse=${2%/}; shift 2 ;;
    --sortie) sortie=$2; shift 2 ;;
    --executable) executable=$2; shift 2 ;;
    --windows) windows=$2; shift 2 ;;
    --notes) notes=$2; shift 2 ;;
    *) echo "option inconnue : $1" >&2; exit 2 ;;
  esac
done
if [ -z "$cle" ] || [ -z "$adresse" ] || [ -z "$sortie" ]; then
  sed -n '2,16p' "$0" >&2
  exit 2
fi
[ -n "$executable" ] || [ -n "$windows" ] || executable=build/quillmark-poste
command -v minisign >/dev/null || { echo "minisign absent : apt install minisign" >&2; exit 1; }

version_lisible() {
  case "$1" in
    [0-9]*) ;;
    *) echo "version illisible : « $1 »" >&2; exit 1 ;;
  esac
}

version=
if [ -n "$executable" ]; then
  version=$("$executable" --version | awk '{print $2}')
  version_lisible "$version"
fi
if [ -n "$windows" ]; then
  nom_windows=$(basename "$windows")
  version_windows=${nom_windows#quillmark-poste-}
  version_windows=${version_windows%-setup.exe}
  if [ "$version_windows" = "$nom_windows" ] || [ "quillmark-poste-$version_windows-setup.exe" != "$nom_windows" ]; then
    echo "installateur Windows mal nommé : « $nom_windows » (quillmark-poste-VERSION-setup.exe attendu)" >&2
    exit 1
  fi
  version_lisible "$version_windows"
  if [ -n "$version" ] && [ "$version" != "$version_windows" ]; then
    echo "versions différentes : $version pour Linux, $version_windows pour Windows" >&2
    exit 1
  fi
  version=$version_windows
fi

mkdir -p "$sortie/poste"
contenu=$(mktemp -d)
trap 'rm -rf "$contenu"' EXIT
entrees=$contenu/entrees
: > "$entrees"

# Signs one package of DOSSIER and notes its manifest entry.
signer() {
  local nom=$1 plateforme=$2
  rm -f "$sortie/$nom.minisig"
  minisign -S -s "$cle" -m "$sortie/$nom" -t "quillmark-poste $version $plateforme" >/dev/null
  printf '%s\t%s\t%s\t%s\n' "$plateforme" "$adresse/$nom" "$(base64 -w0 "$sortie/$nom.minisig")" \
    "$(stat -c %s "$sortie/$nom")" >> "$entrees"
  echo "$sortie/$nom"
}

if [ -n "$executable" ]; then
  plateforme="linux-$(uname -m)"
  nom="quillmark-poste-$version-$plateforme.tar.gz"
  mkdir "$contenu/linux"
  install -m 0755 "$executable" "$contenu/linux/quillmark-poste"
  printf '%s\n' "$version" > "$contenu/linux/VERSION"
  tar --create --gzip --owner=0 --group=0 --numeric-owner --file "$sortie/$nom" -C "$contenu/linux" quillmark-poste VERSION
  signer "$nom" "$plateforme"
fi
if [ -n "$windows" ]; then
  [ "$(realpath "$windows")" = "$(realpath -m "$sortie/$nom_windows")" ] || cp "$windows" "$sortie/$nom_windows"
  signer "$nom_windows" windows-x86_64
fi

VERSION="$version" NOTES="$notes" DATE="$(date -u +%Y-%m-%dT%H:%M:%SZ)" MANIFESTE="$sortie/poste/latest.json" \
ENTREES="$entrees" node -e '
  const fs = require("node:fs");
  const e = process.env;
  let platforms = {}, notes = e.NOTES;
  try {
    const avant = JSON.parse(fs.readFileSync(e.MANIFESTE, "utf8"));
    if (avant.version === e.VERSION && avant.platforms) {
      platforms = avant.platforms;
      notes = notes || avant.notes || "";
    }
  } catch {}
  for (const ligne of fs.readFileSync(e.ENTREES, "utf8").split("\n").filter(Boolean)) {
    const [plateforme, url, signature, taille] = ligne.split("\t");
    platforms[plateforme] = { url, signature, size: Number(taille) };
  }
  const m = { version: e.VERSION, notes, pub_date: e.DATE, platforms };
  fs.writeFileSync(e.MANIFESTE + ".nouveau", JSON.stringify(m, null, 2) + "\n");
  fs.renameSync(e.MANIFESTE + ".nouveau", e.MANIFESTE);
'
