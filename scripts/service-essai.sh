#!/usr/bin/env bash
# Starts the stand-in hosted service with the demo shop on 127.0.0.1, by default on port 54321
# (the build's POSTE_SERVICE_URL). Prints one line on standard output once it listens; TERM or INT
# stops it, and the PostgreSQL cluster it started with it.
#
#   scripts/service-essai.sh [--port N] [--donnees DOSSIER] [--vide]
#
# The data live in a private PostgreSQL cluster the service starts. --donnees DOSSIER: the cluster
# is kept there between runs (the shop's database made from the demo the first time, found again
# afterwards); without it, a throwaway one. --vide: no demo data when the database is made.
# Settings from the environment: SERVICE_ESSAI_JETON_ADMIN, SERVICE_ESSAI_SECRET_JWT, SERVICE_ESSAI_CLE.
set -euo pipefail
cd "$(dirname "$0")/.."
# npm speaks on standard error only: the one line on standard output stays the service's.
bash scripts/npm.sh service-essai >&2
exec service-essai/node_modules/.bin/tsx service-essai/src/principal.ts "$@"
