#!/usr/bin/env bash
# Installs the npm packages of the interface and of the stand-in service, exactly as locked, when
# their lock file is newer than what is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
for dossier in ui service-essai; do
  [ -f "$dossier/package-lock.json" ] || continue
  if [ ! -f "$dossier/node_modules/.package-lock.json" ] ||
     [ "$dossier/package-lock.json" -nt "$dossier/node_modules/.package-lock.json" ]; then
    (cd "$dossier" && npm ci --no-audit --no-fund)
  fi
done
