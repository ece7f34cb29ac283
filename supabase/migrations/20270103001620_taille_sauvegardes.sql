-- A backup's size is its document's as compact JSON (what the till downloads and saves), not as
-- PostgreSQL prints jsonb (a space after each colon and comma, numbers keeping their scale).
create function interne.taille_json(p jsonb) returns bigint
language sql immutable set search_path = '' as $$
  select octet_length(p::text) - coalesce(sum(case jsonb_typeof(n)
    -- One space after each key's colon and after each comma between members or elements.
    when 'object' then greatest(2 * (select count(*) from jsonb_object_keys(n)) - 1, 0)
    when 'array' then greatest(jsonb_array_length(n) - 1, 0)
    when 'number' then octet_length(n::text) - octet_length(trim_scale(n::text::numeric)::text)
    else 0 end), 0)
  from jsonb_path_query(p, 'strict $.**') n
$$;

create function interne.mesurer_sauvegarde() returns trigger
language plpgsql security definer set search_path = '' as $$
begin
  if new.document is not null then
    new.size_bytes := interne.taille_json(new.document);
  end if;
  return new;
end
$$;

create trigger mesurer before insert or update of document on public.backups
  for each row execute function interne.mesurer_sauvegarde();
revoke execute on function interne.mesurer_sauvegarde() from public;
