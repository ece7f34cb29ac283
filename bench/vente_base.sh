#!/usr/bin/env bash
# record_pos_sale_offline alone in the database, as the REST layer calls it (the request's role and
# claims set in the transaction), with pgbench on a private cluster of its own, durable as a
# shop's would be: new counter sales (two beers and a crate) from 4 tills at once (each its own
# cashier and session), then the same sale replayed (the idempotent answer). Prints the sales per
# second of each and their ratio.
#   bench/vente_base.sh [seconds per run] [clients]
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
duree="${1:-10}"
clients="${2:-4}"
command -v pgbench >/dev/null || export PATH="/usr/lib/postgresql/15/bin:$PATH"

travail="$(mktemp -d /tmp/quillmark-banc-base.XXXXXX)"
chmod 711 "$travail"
mkfifo "$travail/sortie"
bash "$racine/scripts/postgres-prive.sh" --donnees "$travail/grappe" >"$travail/sortie" &
serveur=$!
fin() {
  kill -TERM "$serveur" 2>/dev/null || true
  wait "$serveur" 2>/dev/null || true
  rm -rf "$travail"
}
trap fin EXIT
# Stopped from outside, the cluster goes with it.
trap 'exit 1' TERM INT
read -r _ <"$travail/sortie"
export PGHOST="$travail/grappe" PGUSER=postgres
bash "$racine/scripts/base-modele.sh" banc

# The Baobab's four members each open a till; the beers have stock for the whole run.
psql -X -q -v ON_ERROR_STOP=1 -d banc <<'SQL'
update stocks set current_quantity = 1000000000 where organization_id = '00000002-0000-4000-8000-000000000001';
do $$
declare
  u uuid;
begin
  foreach u in array array['00000001-0000-4000-8000-000000000001', '00000001-0000-4000-8000-000000000002',
                           '00000001-0000-4000-8000-000000000003', '00000001-0000-4000-8000-000000000004']::uuid[] loop
    perform set_config('request.jwt.claims', json_build_object('sub', u, 'role', 'authenticated')::text, true);
    set local role authenticated;
    perform public.open_cash_session(0, '00000002-0000-4000-8000-000000000001');
    perform public.record_pos_sale_offline('banc-rejeu-' || u, '[{"product_id": "00000005-0000-4000-8000-000000000001", "quantity": 1, "unit_price": 800}]',
      'cash', p_org => '00000002-0000-4000-8000-000000000001', p_amount_paid => 1000);
    reset role;
  end loop;
end
$$;
SQL

cat >"$travail/nouvelle.sql" <<'SQL'
\set caissier (:client_id % 4) + 1
\set produit (:client_id % 3) + 1
\set n random(1, 9000000000000000)
begin;
select set_config('request.jwt.claims', '{"sub":"00000001-0000-4000-8000-00000000000' || :caissier || '","role":"authenticated"}', true);
set local role authenticated;
select public.record_pos_sale_offline('banc-' || :n, ('[{"product_id": "00000005-0000-4000-8000-00000000000' || :produit || '", "quantity": 2, "unit_price": 800}, {"product_id": "00000005-0000-4000-8000-00000000000' || :produit || '", "quantity": 1, "unit_price": 9000, "packaging_id": "00000007-0000-4000-8000-00000000000' || :produit || '"}]')::jsonb, 'cash', p_org => '00000002-0000-4000-8000-000000000001', p_amount_paid => 20000);
commit;
SQL
cat >"$travail/rejeu.sql" <<'SQL'
\set caissier (:client_id % 4) + 1
begin;
select set_config('request.jwt.claims', '{"sub":"00000001-0000-4000-8000-00000000000' || :caissier || '","role":"authenticated"}', true);
set local role authenticated;
select public.record_pos_sale_offline('banc-rejeu-00000001-0000-4000-8000-00000000000' || :caissier, '[]', 'cash', p_org => '00000002-0000-4000-8000-000000000001');
commit;
SQL

mesurer() { pgbench -n -c "$clients" -j "$clients" -T "$duree" -f "$1" banc 2>&1 | sed -n 's/^tps = \([0-9.]*\) .*/\1/p'; }
nouvelles=$(printf '%.0f' "$(mesurer "$travail/nouvelle.sql")")
rejouees=$(printf '%.0f' "$(mesurer "$travail/rejeu.sql")")
enregistrees=$(psql -X -At -d banc -c "select count(*) from pos_sales where client_reference like 'banc-%' and client_reference not like 'banc-rejeu-%'")
doublons=$(psql -X -At -d banc -c "select count(*) - count(distinct (session_id, receipt_number)) from pos_sales")
printf 'record_pos_sale_offline, %s caisses, %s s : ventes nouvelles %s/s (%s enregistrées, %s numéro(s) en double), ventes rejouées %s/s, rapport %s\n' \
  "$clients" "$duree" "$nouvelles" "$enregistrees" "$doublons" "$rejouees" \
  "$(awk -v a="$rejouees" -v b="$nouvelles" 'BEGIN { if (b > 0) printf "%.1f", a / b; else print "—" }')"
