-- Anonymous requests hold the table rights signed-in users hold, as a hosted project grants them:
-- row security decides, and its policies are written for signed-in users only, so an anonymous
-- read answers no row and an anonymous write is refused by row security, not by a missing right.
-- Only tables under row security get them.
do $$
declare
  t record;
begin
  for t in
    select c.oid::regclass tableau, array_remove(array[
      case when has_table_privilege('authenticated', c.oid, 'select') then 'select' end,
      case when has_table_privilege('authenticated', c.oid, 'insert') then 'insert' end,
      case when has_table_privilege('authenticated', c.oid, 'update') then 'update' end,
      case when has_table_privilege('authenticated', c.oid, 'delete') then 'delete' end], null) droits
    from pg_class c join pg_namespace n on n.oid = c.relnamespace
    where n.nspname = 'public' and c.relkind in ('r', 'p') and c.relrowsecurity
  loop
    if cardinality(t.droits) > 0 then
      execute format('grant %s on %s to anon', array_to_string(t.droits, ', '), t.tableau);
    end if;
  end loop;
end $$;

-- The columns' default stamps read the service's clock: an anonymous write reaches row security
-- only once they are computed.
grant execute on function interne.maintenant() to anon;
