#!/usr/bin/env bash
# Builds the hosted service's database in DB on the cluster named by PGHOST (and PGUSER): the
# Supabase objects of plain PostgreSQL, the migrations in order, then the demo seed.
#
#   PGHOST=… PGUSER=postgres scripts/base-modele.sh DB
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
base="${1:?usage : $0 BASE}"
sql() { psql -X -q -v ON_ERROR_STOP=1 -d "$base" "$@"; }
createdb "$base"
sql -f "$racine/supabase/postgresql-nu/objets-supabase.sql"
for migration in "$racine"/supabase/migrations/*.sql; do
  sql -f "$migration"
done
sql -f "$racine/supabase/seed.sql"
