#!/usr/bin/env bash
# Runs the database's pgTAP tests (supabase/tests) on a private cluster started for them: the
# Supabase objects of plain PostgreSQL, the migrations in order and the demo seed go into a model
# database once; each test file then runs on its own copy of it, so the files that commit from
# several connections at once (concurrency) leave nothing to the others.
#
#   scripts/pgtap.sh [FICHIER.sql …]
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"

for outil in psql pg_prove createdb; do
  command -v "$outil" >/dev/null || { echo "$outil est introuvable : scripts/paquets.sh --tests l'installe." >&2; exit 1; }
done

travail="$(mktemp -d /tmp/quillmark-pgtap.XXXXXX)"
# The server runs as another user when this runs as root: it must be able to reach its folder.
chmod 711 "$travail"
grappe="$travail/grappe"
mkfifo "$travail/sortie"
bash "$racine/scripts/postgres-prive.sh" --donnees "$grappe" --jetable >"$travail/sortie" &
serveur=$!
fin() {
  kill -TERM "$serveur" 2>/dev/null || true
  wait "$serveur" 2>/dev/null || true
  rm -rf "$travail"
}
trap fin EXIT
# Stopped from outside, the cluster goes with it.
trap 'exit 1' TERM INT
read -r pret <"$travail/sortie" || { echo "Le groupe PostgreSQL privé n'a pas démarré." >&2; exit 1; }
echo "$pret"

export PGHOST="$grappe" PGUSER=postgres
sql() { psql -X -q -v ON_ERROR_STOP=1 "$@"; }

bash "$racine/scripts/base-modele.sh" modele
# pgTAP, dblink and the cases shared with the till's tests live in a schema of their own.
sql -d modele -v cas="$(cat "$racine/tests/cas/montants-et-stock.json")" <<'SQL'
create schema tests;
create extension pgtap schema tests;
create extension dblink schema tests;
grant usage on schema tests to public;
create table tests.cas (donnees jsonb not null);
grant select on tests.cas to public;
insert into tests.cas values (:'cas');
-- What every test file needs: acting as a member, and a product's stock in the demo's main warehouse.
create function tests.en_tant_que(p_uid uuid) returns void language plpgsql as $$
begin
  perform set_config('request.jwt.claims', json_build_object('sub', p_uid, 'role', 'authenticated')::text, true);
  execute 'set local role authenticated';
end $$;

create function tests.stock(p_produit uuid) returns numeric language sql as $$
  select current_quantity from public.stocks where product_id = p_produit and warehouse_id = '00000003-0000-4000-8000-000000000001'
$$;

grant execute on all functions in schema tests to public;
SQL

if [ $# -gt 0 ]; then fichiers=("$@"); else fichiers=("$racine"/supabase/tests/*.sql); fi
statut=0
n=0
for fichier in "${fichiers[@]}"; do
  n=$((n + 1))
  createdb -T modele "essai_$n"
  pg_prove -d "essai_$n" --set ON_ERROR_STOP=1 "$fichier" || statut=1
done
exit $statut
