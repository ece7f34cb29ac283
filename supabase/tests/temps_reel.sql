-- The published tables tell a listening realtime server of their changes: a table added to the
-- publication without its trigger would change unheard.
set search_path = tests, public;
begin;
select plan(1);

select is(
  array(select tgrelid::regclass::text from pg_trigger where tgname = 'avis_changement' and not tgisinternal order by 1),
  array(select format('%I', tablename) from pg_publication_tables where pubname = 'supabase_realtime' and schemaname = 'public' order by 1),
  'chaque table publiée avise de ses changements');

select * from finish();
rollback;
