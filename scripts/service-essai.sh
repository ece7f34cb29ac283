#!/usr/bin/env bash
# Starts the stand-in hosted service with the demo shop on 127.0.0.1, by default on port 54321
# (the build's POSTE_SERVICE_URL). Prints one line on standard output once it listens; TERM or INT
# stops it, and the PostgreSQL cluster it started with it.
#
#   scripts/service-essai.sh [--port N] [--donnees PLACE] [--vide] [--base memoire|postgres]
#
# --donnees PLACE: where the data stay between runs. FICHIER.json: the in-memory data set, loaded,
# or seeded and saved (then saved on POST /__essai/enregistrer). Any other path is a folder: on
# PostgreSQL it keeps its own durable cluster there (the shop's database made from the demo the
# first time, found again afterwards); in memory, its donnees.json. --vide: no demo data when the
# data set is made. --base (or SERVICE_ESSAI_BASE): in memory (default) or on PostgreSQL.
# Settings from the environment: SERVICE_ESSAI_JETON_ADMIN, SERVICE_ESSAI_SECRET_JWT, SERVICE_ESSAI_CLE.
set -euo pipefail
cd "$(dirname "$0")/.."
# npm speaks on standard error only: the one line on standard output stays the service's.
bash scripts/npm.sh service-essai >&2
exec service-essai/node_modules/.bin/tsx service-essai/src/principal.ts "$@"
