-- The platform's word to the tills: its public status (maintenance, modules turned off, an
-- announcement), readable before sign-in, and the station check-in that records each till and
-- answers whether it may keep selling (revoked, or too old a version). The platform's operators
-- set these rows; no till writes them.

create table public.platform_status (
  id boolean primary key default true check (id),
  maintenance_message text,
  maintenance_started_at timestamptz,
  disabled_modules jsonb not null default '[]'::jsonb check (jsonb_typeof(disabled_modules) = 'array'),
  announcement jsonb check (announcement is null or jsonb_typeof(announcement) = 'object'),
  minimum_station_version text,
  updated_at timestamptz not null default interne.maintenant()
);
insert into public.platform_status default values;
alter table public.platform_status enable row level security;
revoke all on public.platform_status from anon, authenticated;
grant all on public.platform_status to service_role;

-- The tills of a workspace, as they last checked in.
create table public.stations (
  id uuid primary key,
  organization_id uuid references public.organizations (id) on delete cascade,
  user_id uuid not null references auth.users (id),
  version text not null,
  name text,
  last_seen_at timestamptz not null default interne.maintenant(),
  revoked_at timestamptz,
  revoke_reason text
);
create index on public.stations (organization_id);
create index on public.stations (user_id);
alter table public.stations enable row level security;
revoke all on public.stations from anon;
grant select on public.stations to authenticated;
grant all on public.stations to service_role;
create policy lire on public.stations for select to authenticated
  using (case when organization_id is not null then (select interne.est_membre(organization_id)) else user_id = (select auth.uid()) end);

-- Dotted versions compared number by number ("0.10.0" after "0.9.3").
create function interne.comparer_versions(p_a text, p_b text) returns integer
language sql immutable set search_path = '' as $$
  select coalesce((
    select sign(coalesce(a.n, 0) - coalesce(b.n, 0))::integer
    from (select k, coalesce(nullif(substring(x from '^\d+'), ''), '0')::numeric as n
          from unnest(regexp_split_to_array(p_a, '[.+-]')) with ordinality u(x, k)) a
    full join (select k, coalesce(nullif(substring(x from '^\d+'), ''), '0')::numeric as n
               from unnest(regexp_split_to_array(p_b, '[.+-]')) with ordinality u(x, k)) b using (k)
    where coalesce(a.n, 0) <> coalesce(b.n, 0)
    order by k limit 1), 0)
$$;

create function public.platform_public_status() returns jsonb
language sql stable security definer set search_path = '' as $$
  select jsonb_build_object('maintenance', s.maintenance_message is not null, 'maintenanceMessage', s.maintenance_message,
    'maintenanceStartedAt', s.maintenance_started_at, 'disabledModules', s.disabled_modules, 'signupsEnabled', true,
    'announcement', s.announcement)
  from public.platform_status s
$$;

create function public.poste_signaler(p_poste uuid, p_version text, p_nom text default null, p_org uuid default null) returns jsonb
language plpgsql volatile security definer set search_path = '' as $$
declare
  v_uid uuid := interne.appelant();
  v_version text := btrim(coalesce(p_version, ''));
  v_poste public.stations;
  v_minimale text := (select s.minimum_station_version from public.platform_status s);
begin
  perform interne.role_espace(p_org);
  insert into public.stations as p (id, organization_id, user_id, version, name, last_seen_at)
  values (p_poste, p_org, v_uid, v_version, nullif(btrim(p_nom), ''), interne.maintenant())
  on conflict (id) do update set organization_id = excluded.organization_id, user_id = excluded.user_id, version = excluded.version,
    name = excluded.name, last_seen_at = excluded.last_seen_at
  returning * into v_poste;
  if v_poste.revoked_at is not null then
    return jsonb_build_object('statut', 'revoque') || case when v_poste.revoke_reason is not null
      then jsonb_build_object('motif', v_poste.revoke_reason) else '{}' end;
  end if;
  if v_minimale is not null and interne.comparer_versions(v_version, v_minimale) < 0 then
    return jsonb_build_object('statut', 'mise_a_jour', 'versionMinimale', v_minimale);
  end if;
  return jsonb_build_object('statut', 'autorise');
end
$$;

revoke execute on function public.poste_signaler(uuid, text, text, uuid) from public, anon;
grant execute on function public.poste_signaler(uuid, text, text, uuid) to authenticated, service_role;
-- Read before sign-in.
revoke execute on function public.platform_public_status() from public;
grant execute on function public.platform_public_status() to anon, authenticated, service_role;
revoke execute on all functions in schema interne from public;
grant execute on all functions in schema interne to authenticated, service_role;
