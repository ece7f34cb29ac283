#!/usr/bin/env bash
# Installs the npm packages of the interface and of the stand-in service (or of the folders named),
# exactly as locked, when they are missing or their lock file is newer than what is installed.
#
#   scripts/npm.sh [DOSSIER…]
set -euo pipefail
cd "$(dirname "$0")/.."
dossiers=("$@")
[ ${#dossiers[@]} -gt 0 ] || dossiers=(ui service-essai)
for dossier in "${dossiers[@]}"; do
  [ -f "$dossier/package-lock.json" ] || continue
  if [ ! -f "$dossier/node_modules/.package-lock.json" ] ||
     [ "$dossier/package-lock.json" -nt "$dossier/node_modules/.package-lock.json" ]; then
    (cd "$dossier" && npm ci --no-audit --no-fund)
  fi
done
