-- Workspace backups: the document of a workspace's tables, kept in `backups`, and putting a
-- document back. A restore never overwrites a row: a row whose key is already known in the
-- workspace, whose parent is missing, or that a constraint refuses is counted as skipped, so a
-- second merge of the same document adds nothing. Keys used by another workspace are replaced by
-- a key derived from the target workspace and the old key (the same every time), and references
-- follow them, so a backup also goes into a new account of the same service. Table and column
-- names come from this list and the catalogue only; values are always bound.

-- The backed-up tables, parents before children.
create function interne.tables_sauvegardees() returns text[]
language sql immutable set search_path = '' as $$
  select array['business_profiles', 'workspace_settings', 'pos_settings', 'menu_price_lists', 'resto_prep_zones', 'categories', 'products',
    'menu_prices', 'warehouses', 'product_packagings', 'menu_option_groups', 'menu_options', 'stocks', 'stock_movements', 'inventory_settings',
    'notification_settings', 'clients', 'cash_register_sessions', 'client_payments', 'pos_sales', 'pos_sale_items', 'stock_counts',
    'stock_count_lines', 'suppliers', 'purchase_orders', 'purchase_order_lines', 'lots', 'supplies', 'resto_rooms', 'resto_tables',
    'resto_orders', 'resto_order_lines', 'resto_prep_tickets', 'resto_prep_ticket_items']
$$;

-- One row per workspace (for an organisation, the row without user).
create function interne.table_unique_par_espace(p_table text) returns boolean
language sql immutable set search_path = '' as $$
  select p_table in ('workspace_settings', 'pos_settings', 'inventory_settings', 'notification_settings', 'business_profiles')
$$;

-- The columns of a table that reference another backed-up table's key, with that table.
create function interne.references_sauvegardees(p_table text) returns table (colonne text, cible text)
language sql stable set search_path = '' as $$
  select a.attname::text, t.relname::text
  from pg_catalog.pg_constraint c
  join pg_catalog.pg_class s on s.oid = c.conrelid join pg_catalog.pg_namespace n on n.oid = s.relnamespace
  join pg_catalog.pg_class t on t.oid = c.confrelid
  join pg_catalog.pg_attribute a on a.attrelid = c.conrelid and a.attnum = c.conkey[1]
  where c.contype = 'f' and n.nspname = 'public' and s.relname = p_table and t.relname = any(interne.tables_sauvegardees())
$$;

create function interne.colonnes(p_table text) returns text[]
language sql stable set search_path = '' as $$
  select array_agg(a.attname::text order by a.attnum) from pg_catalog.pg_attribute a
  where a.attrelid = ('public.' || quote_ident(p_table))::regclass and a.attnum > 0 and not a.attisdropped
$$;

-- A workspace's rows of a backed-up table (the personal space's business profile; none for an organisation).
create function interne.lignes_espace(p_table text, p_org uuid, p_uid uuid) returns setof jsonb
language plpgsql stable set search_path = '' as $$
begin
  if p_table = 'business_profiles' then
    if p_org is null then return query select to_jsonb(b) from public.business_profiles b where b.user_id = p_uid order by b.id; end if;
    return;
  end if;
  return query execute format(
    'select to_jsonb(x) from public.%I x where case when $1 is null then x.organization_id is null and x.user_id = $2 else x.organization_id = $1 end order by x.id',
    p_table) using p_org, p_uid;
end
$$;

create function interne.document_espace(p_org uuid, p_uid uuid) returns jsonb
language plpgsql stable set search_path = '' as $$
declare
  v_donnees jsonb := '{}';
  v_comptes jsonb := '{}';
  v_lignes jsonb;
  t text;
begin
  foreach t in array interne.tables_sauvegardees() loop
    select coalesce(jsonb_agg(l), '[]') into v_lignes from interne.lignes_espace(t, p_org, p_uid) l;
    v_donnees := v_donnees || jsonb_build_object(t, v_lignes);
    v_comptes := v_comptes || jsonb_build_object(t, jsonb_array_length(v_lignes));
  end loop;
  return jsonb_build_object('app', 'Quillmark', 'schemaVersion', 2, 'kind', 'backup', 'createdAt', interne.maintenant(),
    'scope', jsonb_build_object('kind', case when p_org is null then 'personal' else 'org' end,
      'label', case when p_org is null then 'Espace personnel'
                    else coalesce((select o.name from public.organizations o where o.id = p_org), 'Organisation') end),
    'account', jsonb_build_object('email', (select u.email from auth.users u where u.id = p_uid)),
    'counts', v_comptes, 'data', v_donnees);
end
$$;

-- Takes a point of the workspace and keeps it in `backups`.
create function interne.prendre_point(p_org uuid, p_uid uuid, p_origine text) returns public.backups
language plpgsql volatile set search_path = '' as $$
declare
  v_document jsonb := interne.document_espace(p_org, p_uid);
  v_point public.backups;
begin
  insert into public.backups (organization_id, user_id, created_at, origin, scope_label, size_bytes, counts, document)
  values (p_org, p_uid, interne.maintenant(), p_origine, v_document #>> '{scope,label}', octet_length(v_document::text), v_document -> 'counts', v_document)
  returning * into v_point;
  return v_point;
end
$$;

create function interne.exiger_droit_sauvegarde(p_org uuid, p_role text) returns void
language plpgsql immutable set search_path = '' as $$
begin
  if p_org is not null and coalesce(p_role, '') not in ('owner', 'admin') then
    raise exception using errcode = '42501', message = 'Seuls le propriétaire et les administrateurs gèrent les sauvegardes de l''espace.';
  end if;
end
$$;

create function public.create_workspace_backup(p_org uuid default null, p_origin text default null) returns void
language plpgsql volatile security definer set search_path = '' as $$
declare
  v_uid uuid := interne.appelant();
  v_origine text := coalesce(p_origin, 'manual');
  v_point public.backups;
  v_reglage public.backup_settings;
begin
  perform interne.exiger_droit_sauvegarde(p_org, interne.role_espace(p_org));
  if v_origine not in ('manual', 'scheduled') then raise exception 'Origine de sauvegarde inconnue.'; end if;
  v_point := interne.prendre_point(p_org, v_uid, v_origine);
  if v_origine = 'scheduled' then
    select * into v_reglage from public.backup_settings r
    where interne.dans_espace(r.organization_id, r.user_id, p_org, v_uid) and (p_org is null or r.user_id is null) limit 1;
    if found then
      update public.backup_settings set last_run_at = v_point.created_at where id = v_reglage.id;
      -- Scheduled points beyond the retention go, oldest first; manual ones never.
      delete from public.backups where id in (
        select b.id from public.backups b
        where interne.dans_espace(b.organization_id, b.user_id, p_org, v_uid) and b.origin = 'scheduled'
        order by b.created_at desc, b.id desc offset greatest(1, v_reglage.retention));
    end if;
  end if;
end
$$;

-- A key derived from the workspace and an old key: laid out as a UUID of version 4, always the same.
create function interne.cle_derivee(p_org uuid, p_uid uuid, p_table text, p_id text) returns uuid
language sql immutable set search_path = '' as $$
  select (substr(h, 1, 8) || '-' || substr(h, 9, 4) || '-4' || substr(h, 14, 3) || '-'
          || to_hex((('x' || substr(h, 17, 1))::bit(4)::integer & 3) | 8) || substr(h, 18, 3) || '-' || substr(h, 21, 12))::uuid
  from (select encode(sha256(convert_to(case when p_org is null then 'perso:' || p_uid else 'org:' || p_org end
                                        || '|' || p_table || '|' || p_id, 'UTF8')), 'hex') as h) x
$$;

-- The key a restored row takes: its own unless another workspace uses it in that table.
create function interne.cle_restauree(p_org uuid, p_uid uuid, p_table text, p_id text) returns text
language plpgsql stable set search_path = '' as $$
declare
  v_ailleurs boolean;
begin
  if p_id is null then return null; end if;
  if p_table = 'business_profiles' then
    select exists (select 1 from public.business_profiles b where b.id::text = p_id and b.user_id <> p_uid) into v_ailleurs;
  else
    execute format('select exists (select 1 from public.%I x where x.id::text = $1 and not (case when $2 is null then x.organization_id is null and x.user_id = $3 else x.organization_id is not distinct from $2 end))', p_table)
      into v_ailleurs using p_id, p_org, p_uid;
  end if;
  return case when v_ailleurs then interne.cle_derivee(p_org, p_uid, p_table, p_id)::text else p_id end;
end
$$;

create function public.restore_workspace_backup(p_document jsonb, p_org uuid default null, p_mode text default null) returns jsonb
language plpgsql volatile security definer set search_path = '' as $$
declare
  v_uid uuid := interne.appelant();
  v_mode text := coalesce(p_mode, 'merge');
  v_ordre text[] := interne.tables_sauvegardees();
  v_tables text[];
  v_bilans jsonb := '{}';
  t text;
  v_brute jsonb;
  v_valeurs jsonb;
  v_colonnes text[];
  v_presentes text[];
  v_inseres integer;
  v_ignores integer;
  v_ignoree boolean;
  v_existe boolean;
  r record;
begin
  perform interne.exiger_droit_sauvegarde(p_org, interne.role_espace(p_org));
  if v_mode not in ('merge', 'replace') then raise exception 'Mode de restauration inconnu.'; end if;
  if jsonb_typeof(p_document) is distinct from 'object' or p_document ->> 'app' is distinct from 'Quillmark' then
    raise exception 'Ce document n''est pas une sauvegarde Quillmark.';
  end if;
  if coalesce(p_document -> 'schemaVersion', 'null') not in ('1', '2') then
    raise exception 'Sauvegarde en version %, non prise en charge.', coalesce(p_document ->> 'schemaVersion', 'undefined');
  end if;
  if jsonb_typeof(p_document -> 'data') is distinct from 'object' then raise exception 'Sauvegarde illisible : les données sont absentes.'; end if;

  if v_mode = 'replace' then
    perform interne.prendre_point(p_org, v_uid, 'pre_restore');
    foreach t in array (select array_agg(x order by n desc) from unnest(v_ordre) with ordinality u(x, n)) loop
      if t = 'business_profiles' then
        if p_org is null then delete from public.business_profiles where user_id = v_uid; end if;
      else
        execute format('delete from public.%I x where case when $1 is null then x.organization_id is null and x.user_id = $2 else x.organization_id = $1 end', t)
          using p_org, v_uid;
      end if;
    end loop;
  end if;

  -- The known tables in their order, then whatever else the document holds (all skipped).
  v_tables := array(select x from unnest(v_ordre) with ordinality u(x, n) where p_document -> 'data' ? x order by n)
    || array(select k from jsonb_object_keys(p_document -> 'data') k where not k = any(v_ordre) order by k);
  foreach t in array v_tables loop
    if jsonb_typeof(p_document -> 'data' -> t) <> 'array' then continue; end if;
    v_inseres := 0;
    v_ignores := 0;
    v_ignoree := not t = any(v_ordre)
      or (p_org is not null and t = 'business_profiles')
      or (p_org is null and t in ('warehouses', 'stock_transfers', 'stock_transfer_lines', 'stock_assignments', 'stock_assignment_lines'));
    v_colonnes := case when t = any(v_ordre) then interne.colonnes(t) end;
    for v_brute in select * from jsonb_array_elements(p_document -> 'data' -> t) loop
      if v_ignoree or jsonb_typeof(v_brute) <> 'object' then v_ignores := v_ignores + 1; continue; end if;
      if interne.table_unique_par_espace(t) and exists (select 1 from interne.lignes_espace(t, p_org, v_uid)) then
        v_ignores := v_ignores + 1;
        continue;
      end if;
      select coalesce(jsonb_object_agg(k, v), '{}') into v_valeurs from jsonb_each(v_brute) e(k, v) where k = any(v_colonnes);
      if v_valeurs ? 'id' then v_valeurs := jsonb_set(v_valeurs, '{id}', to_jsonb(interne.cle_restauree(p_org, v_uid, t, v_valeurs ->> 'id'))); end if;
      for r in select * from interne.references_sauvegardees(t) loop
        if jsonb_typeof(v_valeurs -> r.colonne) = 'string' then
          v_valeurs := jsonb_set(v_valeurs, array[r.colonne], to_jsonb(interne.cle_restauree(p_org, v_uid, r.cible, v_valeurs ->> r.colonne)));
        end if;
      end loop;
      if p_org is null and 'warehouse_id' = any(v_colonnes) then v_valeurs := v_valeurs || '{"warehouse_id": null}'; end if;
      if t = 'business_profiles' then
        v_valeurs := v_valeurs || jsonb_build_object('user_id', v_uid);
      else
        v_valeurs := v_valeurs || jsonb_build_object('organization_id', p_org, 'user_id',
          case when p_org is null then v_uid
               when interne.table_unique_par_espace(t) then null
               -- The row's author when they have an account here, else the one restoring.
               when exists (select 1 from auth.users u where u.id::text = v_valeurs ->> 'user_id') then (v_valeurs ->> 'user_id')::uuid
               else v_uid end);
      end if;
      if v_valeurs ? 'id' then
        execute format('select exists (select 1 from public.%I x where x.id::text = $1)', t) into v_existe using v_valeurs ->> 'id';
        if v_existe then v_ignores := v_ignores + 1; continue; end if;
      end if;
      v_presentes := array(select k from jsonb_object_keys(v_valeurs) k order by k);
      begin
        execute format('insert into public.%I (%s) select %s from jsonb_populate_record(null::public.%I, $1)', t,
          (select string_agg(quote_ident(c), ', ') from unnest(v_presentes) c),
          (select string_agg(quote_ident(c), ', ') from unnest(v_presentes) c), t)
          using v_valeurs;
        v_inseres := v_inseres + 1;
      exception when integrity_constraint_violation or data_exception then
        v_ignores := v_ignores + 1;
      end;
    end loop;
    v_bilans := v_bilans || jsonb_build_object(t, jsonb_build_object('inserted', v_inseres, 'skipped', v_ignores));
  end loop;
  return jsonb_build_object('tables', v_bilans);
end
$$;

revoke execute on function public.create_workspace_backup(uuid, text), public.restore_workspace_backup(jsonb, uuid, text) from public, anon;
grant execute on function public.create_workspace_backup(uuid, text), public.restore_workspace_backup(jsonb, uuid, text) to authenticated, service_role;
revoke execute on all functions in schema interne from public;
grant execute on all functions in schema interne to authenticated, service_role;
