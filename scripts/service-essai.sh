#!/usr/bin/env bash
# Starts the stand-in hosted service with the demo shop on 127.0.0.1, by default on port 54321
# (the build's POSTE_SERVICE_URL). Options: --port N, --donnees FICHIER.json (load, or seed and
# save), --vide (no demo data). Settings from the environment: SERVICE_ESSAI_JETON_ADMIN,
# SERVICE_ESSAI_SECRET_JWT, SERVICE_ESSAI_CLE.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/npm.sh service-essai
exec service-essai/node_modules/.bin/tsx service-essai/src/principal.ts "$@"
