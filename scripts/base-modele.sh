#!/usr/bin/env bash
# Builds the hosted service's database in DB on the cluster named by PGHOST (and PGUSER): the
# Supabase objects of plain PostgreSQL, the migrations in order, then the demo seed (left out with
# --sans-demo: the test service seeds its own copies, each at its clock).
#
#   PGHOST=… PGUSER=postgres scripts/base-modele.sh DB [--sans-demo]
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
base="${1:?usage : $0 BASE [--sans-demo]}"
demo=1
case "${2:-}" in
  --sans-demo) demo=0 ;;
  "") ;;
  *) echo "usage : $0 BASE [--sans-demo]" >&2; exit 2 ;;
esac
sql() { psql -X -q -v ON_ERROR_STOP=1 -d "$base" "$@"; }
createdb "$base"
sql -f "$racine/supabase/postgresql-nu/objets-supabase.sql"
for migration in "$racine"/supabase/migrations/*.sql; do
  sql -f "$migration"
done
if [ "$demo" -eq 1 ]; then sql -f "$racine/supabase/seed.sql"; fi
