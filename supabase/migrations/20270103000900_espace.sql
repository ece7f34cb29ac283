-- A workspace's set-up and reads: a new organisation with its first rows, a product with its
-- opening stock under the id the till chose, preparation zones, the members' names, the counter's
-- catalogue and what the tables have reserved.

create function public.create_organization(p_name text) returns uuid
language plpgsql volatile security definer set search_path = '' as $$
declare
  v_uid uuid := interne.appelant();
  v_nom text := regexp_replace(btrim(coalesce(p_name, '')), '\s+', ' ', 'g');
  v_id uuid := gen_random_uuid();
  v_depot uuid;
begin
  if v_nom = '' or char_length(v_nom) > 120 then
    raise exception 'Le nom de l''organisation doit compter de 1 à 120 caractères.';
  end if;
  insert into public.organizations (id, name, created_by) values (v_id, v_nom, v_uid);
  insert into public.organization_members (organization_id, user_id, role) values (v_id, v_uid, 'owner');
  insert into public.warehouses (organization_id, name, is_default) values (v_id, 'Dépôt principal', true) returning id into v_depot;
  insert into public.workspace_settings (organization_id) values (v_id);
  insert into public.pos_settings (organization_id) values (v_id);
  insert into public.inventory_settings (organization_id, default_warehouse_id) values (v_id, v_depot);
  insert into public.notification_settings (organization_id) values (v_id);
  return v_id;
end
$$;

create function public.create_product_with_stock(p_product_id uuid, p_product jsonb, p_initial_quantity numeric default null,
  p_org uuid default null) returns void
language plpgsql volatile security definer set search_path = '' as $$
declare
  v_uid uuid := interne.appelant();
  v_nom text := btrim(coalesce(p_product ->> 'name', ''));
  v_prix numeric := coalesce((p_product ->> 'unit_price')::numeric, 0);
  v_quantite numeric := coalesce(p_initial_quantity, 0);
begin
  perform interne.role_espace(p_org);
  if exists (select 1 from public.products where id = p_product_id) then raise exception 'Ce produit a déjà été créé.'; end if;
  if v_nom = '' then raise exception 'Le nom de l''article est obligatoire.'; end if;
  if v_prix < 0 then raise exception 'Le prix ne peut pas être négatif.'; end if;
  if v_quantite < 0 then raise exception 'La quantité ne peut pas être négative.'; end if;
  begin
    insert into public.products (id, organization_id, user_id, name, unit, unit_price, cost_price, minimum_quantity, barcode, tracks_lots)
    values (p_product_id, p_org, v_uid, v_nom, coalesce(nullif(btrim(p_product ->> 'unit'), ''), 'unité'), interne.arrondi(v_prix),
      (p_product ->> 'cost_price')::numeric, coalesce((p_product ->> 'minimum_quantity')::numeric, 0),
      nullif(btrim(p_product ->> 'barcode'), ''), coalesce((p_product ->> 'tracks_lots')::boolean, false));
  exception when unique_violation then
    raise exception 'Ce produit a déjà été créé.';
  end;
  if v_quantite > 0 then
    perform interne.mouvement_stock(p_org, v_uid, p_product_id, interne.entrepot_par_defaut(p_org), v_quantite, 'initial', p_product_id);
  end if;
end
$$;

create function public.save_prep_zone(p_name text, p_code text, p_org uuid default null, p_sort_order integer default null,
  p_is_default boolean default null) returns void
language plpgsql volatile security definer set search_path = '' as $$
declare
  v_uid uuid := interne.appelant();
  v_role text := interne.role_espace(p_org);
  v_nom text := btrim(coalesce(p_name, ''));
  v_code text := lower(btrim(coalesce(p_code, '')));
begin
  if p_org is not null and coalesce(v_role, '') not in ('owner', 'admin', 'manager') then
    raise exception using errcode = '42501', message = 'Les zones de préparation sont gérées par les responsables.';
  end if;
  if v_nom = '' or v_code = '' then raise exception 'Une zone demande un nom et un code.'; end if;
  if p_is_default is true then
    update public.resto_prep_zones z set is_default = false
    where interne.dans_espace(z.organization_id, z.user_id, p_org, v_uid) and z.is_default;
  end if;
  update public.resto_prep_zones z set name = v_nom, sort_order = coalesce(p_sort_order, 0), is_default = coalesce(p_is_default, false)
  where interne.dans_espace(z.organization_id, z.user_id, p_org, v_uid) and z.code = v_code;
  if not found then
    insert into public.resto_prep_zones (organization_id, user_id, name, code, sort_order, is_default)
    values (p_org, v_uid, v_nom, v_code, coalesce(p_sort_order, 0), coalesce(p_is_default, false));
  end if;
end
$$;

create function public.org_member_names(p_org uuid) returns jsonb
language plpgsql stable security definer set search_path = '' as $$
begin
  perform interne.role_espace(p_org);
  return coalesce((select jsonb_agg(jsonb_build_object('user_id', m.user_id, 'full_name', nullif(p.full_name, '')) order by m.created_at, m.id)
    from public.organization_members m left join public.profiles p on p.id = m.user_id
    where m.organization_id = p_org), '[]');
end
$$;

-- Row security decides what it reads: the caller's own workspace.
create function public.pos_catalogue(p_org uuid default null, p_warehouse uuid default null) returns jsonb
language plpgsql stable security invoker set search_path = '' as $$
declare
  v_uid uuid := interne.appelant();
  v_entrepot uuid;
begin
  perform interne.role_espace(p_org);
  v_entrepot := case when p_org is not null then coalesce(p_warehouse, interne.entrepot_par_defaut(p_org)) end;
  return coalesce((
    select jsonb_agg(jsonb_build_object(
      'id', p.id, 'name', p.name, 'unit', p.unit, 'sku', p.sku, 'barcode', p.barcode, 'image_url', p.image_url,
      'unit_price', trim_scale(p.unit_price), 'tracks_stock', p.tracks_stock,
      'available_qty', coalesce((select trim_scale(s.current_quantity) from public.stocks s
                                 where s.product_id = p.id and s.warehouse_id is not distinct from v_entrepot), 0),
      'packagings', coalesce((select jsonb_agg(jsonb_build_object('id', k.id, 'label', k.label, 'content_quantity', trim_scale(k.content_quantity),
          'sale_price', trim_scale(k.sale_price), 'barcode', k.barcode) order by k.position, k.id)
        from public.product_packagings k where k.product_id = p.id and k.is_active and k.is_sellable), '[]'),
      'option_groups', coalesce((select jsonb_agg(jsonb_build_object('id', g.id, 'name', g.name, 'selection_kind', g.selection_kind,
          'min_select', g.min_select, 'max_select', g.max_select, 'stock_effect', g.stock_effect,
          'options', coalesce((select jsonb_agg(jsonb_build_object('id', o.id, 'name', o.name, 'price_delta', trim_scale(o.price_delta),
              'is_default', o.is_default, 'linked_product_id', o.linked_product_id, 'quantity_factor', trim_scale(o.quantity_factor))
              order by o.position, o.id)
            from public.menu_options o where o.group_id = g.id), '[]')) order by g.position, g.id)
        from public.menu_option_groups g where g.product_id = p.id), '[]'),
      'menu_prices', coalesce((select jsonb_agg(jsonb_build_object('price_list_id', m.price_list_id, 'price', trim_scale(m.price)) order by m.id)
        from public.menu_prices m where m.product_id = p.id), '[]'))
      order by p.name collate "fr-x-icu", p.id)
    from public.products p
    where p.is_active and interne.dans_espace(p.organization_id, p.user_id, p_org, v_uid)), '[]');
end
$$;

-- Quantities ordered or served at open tables and not yet paid, per product.
create function public.resto_reserved_quantities(p_org uuid default null, p_warehouse uuid default null) returns jsonb
language plpgsql stable security invoker set search_path = '' as $$
declare
  v_uid uuid := interne.appelant();
begin
  perform interne.role_espace(p_org);
  return coalesce((
    select jsonb_agg(jsonb_build_object('product_id', r.product_id, 'reserved', interne.arrondi(r.reserved)) order by r.product_id)
    from (select l.product_id, sum(l.quantity) as reserved
          from public.resto_order_lines l join public.resto_orders o on o.id = l.order_id
          where interne.dans_espace(o.organization_id, o.user_id, p_org, v_uid) and o.status = 'ouverte'
            and (p_warehouse is null or o.warehouse_id = p_warehouse)
            and l.paid_sale_id is null and l.status in ('saisie', 'envoyee', 'servie')
          group by l.product_id) r), '[]');
end
$$;

revoke execute on function
  public.create_organization(text), public.create_product_with_stock(uuid, jsonb, numeric, uuid),
  public.save_prep_zone(text, text, uuid, integer, boolean), public.org_member_names(uuid),
  public.pos_catalogue(uuid, uuid), public.resto_reserved_quantities(uuid, uuid)
from public, anon;
grant execute on function
  public.create_organization(text), public.create_product_with_stock(uuid, jsonb, numeric, uuid),
  public.save_prep_zone(text, text, uuid, integer, boolean), public.org_member_names(uuid),
  public.pos_catalogue(uuid, uuid), public.resto_reserved_quantities(uuid, uuid)
to authenticated, service_role;
revoke execute on all functions in schema interne from public;
grant execute on function interne.appelant(), interne.role_espace(uuid), interne.role_dans(uuid), interne.est_membre(uuid),
  interne.dans_espace(uuid, uuid, uuid, uuid), interne.entrepot_par_defaut(uuid), interne.arrondi(numeric)
to authenticated, service_role;
