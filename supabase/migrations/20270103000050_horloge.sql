-- The service's clock: every stamp and every "today" of the functions, the column defaults and the
-- seed reads it. It is the transaction's start, unless the request's transaction set
-- `quillmark.maintenant` to an instant: the test service in front of the database does so from its
-- own clock, so that a test's day does not depend on when it runs. On a Supabase project nothing
-- sets it (PostgREST offers no way to), and the clock is the server's.

create schema if not exists interne;

create function interne.maintenant() returns timestamptz
language sql stable set search_path = '' as $$
  select coalesce(nullif(pg_catalog.current_setting('quillmark.maintenant', true), '')::timestamptz, pg_catalog.now())
$$;
