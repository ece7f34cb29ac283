-- Changes of the published tables as notices on the channel "temps_reel", for a realtime server
-- that listens on this database instead of reading its WAL (the stand-in service). Hosted Realtime
-- reads the WAL, so the notices stay off unless the session sets quillmark.avis_changements = on:
-- a project, pgTAP or pgbench pays nothing for them.
--
-- A notice is {"t": table, "y": INSERT|UPDATE|DELETE, "k": the key, "r": the row, "n": rank}.
-- NOTIFY holds 8000 bytes: a row too large is left out and the listener reads it by its key.
-- The rank within the transaction keeps two identical notices apart (NOTIFY folds duplicates),
-- so a row set to X, then Y, then X again is heard three times, in that order.
create function public.avis_changement() returns trigger
language plpgsql set search_path = '' as $$
declare
  ligne jsonb;
  cle jsonb;
  rang int;
  avis text;
begin
  if coalesce(current_setting('quillmark.avis_changements', true), '') <> 'on' then
    return null;
  end if;
  ligne := to_jsonb(case when tg_op = 'DELETE' then old else new end);
  select pg_catalog.jsonb_object_agg(c, ligne -> c) into cle from pg_catalog.unnest(tg_argv) c;
  rang := coalesce(nullif(current_setting('quillmark.rang_avis', true), ''), '0')::int + 1;
  perform pg_catalog.set_config('quillmark.rang_avis', rang::text, true);
  avis := pg_catalog.jsonb_build_object('t', tg_table_name, 'y', tg_op, 'k', cle, 'n', rang,
    'r', case when tg_op = 'DELETE' then null else ligne end)::text;
  if pg_catalog.octet_length(avis) > 7900 then
    avis := pg_catalog.jsonb_build_object('t', tg_table_name, 'y', tg_op, 'k', cle, 'n', rang)::text;
  end if;
  perform pg_catalog.pg_notify('temps_reel', avis);
  return null;
end
$$;

revoke execute on function public.avis_changement() from public, anon, authenticated;

-- One trigger per published table, its key columns as arguments.
do $$
declare
  t record;
begin
  for t in
    select p.schemaname, p.tablename, array_agg(a.attname::text order by k.n) cle
    from pg_publication_tables p
    join pg_class c on c.relname = p.tablename
    join pg_namespace s on s.oid = c.relnamespace and s.nspname = p.schemaname
    join pg_index i on i.indrelid = c.oid and i.indisprimary
    cross join lateral unnest(i.indkey) with ordinality k(attnum, n)
    join pg_attribute a on a.attrelid = c.oid and a.attnum = k.attnum
    where p.pubname = 'supabase_realtime' and p.schemaname = 'public'
    group by p.schemaname, p.tablename
  loop
    execute format('create trigger avis_changement after insert or update or delete on %I.%I for each row execute function public.avis_changement(%s)',
      t.schemaname, t.tablename, (select string_agg(quote_literal(x), ', ') from unnest(t.cle) x));
  end loop;
end
$$;
