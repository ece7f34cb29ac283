-- The rules the money and stock functions share: the cent, what a sold line takes out of stock,
-- a stock movement, and the caller's workspace with its role.

-- Money to the cent, half away from zero (numeric is exact: 12.5 × 1.15 is 14.375, hence 14.38).
-- A sale's subtotal is the sum of its lines, rounded once.
create function interne.arrondi(p_montant numeric) returns numeric
language sql immutable parallel safe set search_path = '' as $$
  select trim_scale(round(p_montant, 2))
$$;

-- What one sold line takes out of stock, per product that tracks stock. `p_base` is the line's
-- quantity in base units (a packaging counted by its content). An option of a "multiply" group
-- multiplies the product itself by its factor (a double dose takes two); an option linked to a
-- product takes base × its factor when its group adds, base × 1 when it multiplies. The counter
-- applies the same rule to its tiles and checks.
create function interne.effet_stock(p_produit uuid, p_base numeric, p_options uuid[])
returns table (product_id uuid, quantite numeric)
language plpgsql stable set search_path = '' as $$
declare
  v_facteur numeric := 1;
  v_effet jsonb := '{}'::jsonb;
  o record;
begin
  for o in
    select mo.quantity_factor, mo.linked_product_id, g.stock_effect
    from unnest(coalesce(p_options, '{}'::uuid[])) with ordinality as c(id, rang)
    join public.menu_options mo on mo.id = c.id
    join public.menu_option_groups g on g.id = mo.group_id
    order by c.rang
  loop
    if o.stock_effect = 'multiply' then v_facteur := v_facteur * coalesce(o.quantity_factor, 1); end if;
    if o.linked_product_id is not null then
      v_effet := jsonb_set(v_effet, array[o.linked_product_id::text],
        to_jsonb(coalesce((v_effet ->> o.linked_product_id::text)::numeric, 0)
          + case when o.stock_effect = 'multiply' then p_base else p_base * coalesce(o.quantity_factor, 1) end));
    end if;
  end loop;
  v_effet := jsonb_set(v_effet, array[p_produit::text],
    to_jsonb(coalesce((v_effet ->> p_produit::text)::numeric, 0) + p_base * v_facteur));
  return query
    select e.key::uuid, trim_scale(round(e.value::text::numeric, 2))
    from jsonb_each(v_effet) e
    join public.products p on p.id = e.key::uuid
    where p.tracks_stock and round(e.value::text::numeric, 2) > 0
    order by e.key::uuid;
end
$$;

-- Moves a product's stock in a warehouse by `p_quantite` (negative: out) and keeps the movement,
-- which a cancellation reverses. Quantities go to the thousandth (kg, litres).
create function interne.mouvement_stock(
  p_org uuid, p_user uuid, p_produit uuid, p_entrepot uuid, p_quantite numeric, p_genre text, p_reference uuid,
  p_note text default null
) returns void
language sql volatile set search_path = '' as $$
  insert into public.stocks as s (organization_id, user_id, product_id, warehouse_id, current_quantity)
  values (p_org, case when p_org is null then p_user end, p_produit, p_entrepot, trim_scale(round(p_quantite, 3)))
  on conflict (product_id, warehouse_id) do update
    set current_quantity = trim_scale(round(s.current_quantity + p_quantite, 3)), updated_at = interne.maintenant();
  insert into public.stock_movements (organization_id, user_id, product_id, warehouse_id, quantity, kind, reference_id, note, created_by)
  values (p_org, p_user, p_produit, p_entrepot, p_quantite, p_genre, p_reference, p_note, p_user);
$$;

-- The caller, who must be signed in.
create function interne.appelant() returns uuid
language plpgsql stable set search_path = '' as $$
declare
  v_uid uuid := (select auth.uid());
begin
  if v_uid is null then
    raise exception using errcode = '42501', message = 'permission denied for function';
  end if;
  return v_uid;
end
$$;

-- The caller's role in the workspace a call names: an organisation they belong to (its role), or
-- their personal space (null).
create function interne.role_espace(p_org uuid) returns text
language plpgsql stable set search_path = '' as $$
declare
  v_role text;
begin
  perform interne.appelant();
  if p_org is null then return null; end if;
  v_role := interne.role_dans(p_org);
  if v_role is null then
    raise exception using errcode = '42501', message = 'Vous n''êtes pas membre de cet espace.';
  end if;
  return v_role;
end
$$;

-- Whether a row (its organisation and user) belongs to the caller's workspace `p_org`.
create function interne.dans_espace(p_ligne_org uuid, p_ligne_user uuid, p_org uuid, p_uid uuid) returns boolean
language sql immutable parallel safe set search_path = '' as $$
  select case when p_org is null then p_ligne_org is null and p_ligne_user = p_uid else p_ligne_org = p_org end
$$;

-- The default warehouse an organisation sells from: the configured one if active, else the one
-- marked default, else the first active one; none for the personal space.
create function interne.entrepot_par_defaut(p_org uuid) returns uuid
language sql stable set search_path = '' as $$
  select w.id from public.warehouses w
  where p_org is not null and w.organization_id = p_org and w.is_active
  order by (w.id = (select s.default_warehouse_id from public.inventory_settings s
                    where s.organization_id = p_org and s.user_id is null limit 1)) is not true,
           w.is_default is not true, w.created_at, w.id
  limit 1
$$;

revoke execute on all functions in schema interne from public;
grant execute on all functions in schema interne to authenticated, service_role;
