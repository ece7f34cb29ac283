-- Stock by hand: a correction to a counted quantity, goods received on a delivery note (by the
-- unit or by packaging, with lots and costs) or against a purchase order. Moving stock is for the
-- roles that manage it.

create function interne.exiger_gestion_stock(p_org uuid, p_role text, p_message text) returns void
language plpgsql immutable set search_path = '' as $$
begin
  if p_org is not null and coalesce(p_role, '') not in ('owner', 'admin', 'manager', 'stock_manager') then
    raise exception using errcode = '42501', message = p_message;
  end if;
end
$$;

-- A stock-tracked product of the workspace.
create function interne.produit_suivi(p_org uuid, p_uid uuid, p_id uuid) returns public.products
language plpgsql stable set search_path = '' as $$
declare
  v_produit public.products;
begin
  select * into v_produit from public.products p where p.id = p_id and interne.dans_espace(p.organization_id, p.user_id, p_org, p_uid);
  if not found then raise exception 'Article introuvable dans cet espace.'; end if;
  if v_produit.tracks_stock is false then raise exception 'Cet article n''a pas de stock suivi.'; end if;
  return v_produit;
end
$$;

-- The warehouse a call works on: for an organisation the one given (active, of the organisation),
-- required when `p_requis` names the refusal, else its default; none for the personal space.
create function interne.entrepot_appel(p_org uuid, p_donne uuid, p_requis text) returns uuid
language plpgsql stable set search_path = '' as $$
declare
  v_id uuid;
begin
  if p_org is null then return null; end if;
  if p_donne is null then
    if p_requis is not null then raise exception '%', p_requis; end if;
    return interne.entrepot_par_defaut(p_org);
  end if;
  select w.id into v_id from public.warehouses w where w.organization_id = p_org and w.id = p_donne and w.is_active;
  if not found then raise exception 'Entrepôt introuvable dans cette organisation.'; end if;
  return v_id;
end
$$;

-- What a warehouse holds of a product, its stock row locked until the end of the call.
create function interne.quantite_en(p_produit uuid, p_entrepot uuid) returns numeric
language sql volatile set search_path = '' as $$
  select coalesce((select s.current_quantity from public.stocks s
                   where s.product_id = p_produit and s.warehouse_id is not distinct from p_entrepot for update), 0)
$$;

-- Received goods into a lot of the warehouse (the same number and expiry add up).
create function interne.entrer_lot(p_org uuid, p_uid uuid, p_produit uuid, p_entrepot uuid, p_numero text, p_peremption date, p_quantite numeric)
returns uuid
language plpgsql volatile set search_path = '' as $$
declare
  v_id uuid;
begin
  update public.lots l set quantity = trim_scale(round(l.quantity + p_quantite, 3))
  where interne.dans_espace(l.organization_id, l.user_id, p_org, p_uid) and l.product_id = p_produit
    and l.warehouse_id is not distinct from p_entrepot and l.lot_number = p_numero and l.expires_on is not distinct from p_peremption
  returning l.id into v_id;
  if v_id is null then
    insert into public.lots (organization_id, user_id, product_id, warehouse_id, lot_number, expires_on, quantity)
    values (p_org, p_uid, p_produit, p_entrepot, p_numero, p_peremption, p_quantite)
    returning id into v_id;
  end if;
  return v_id;
end
$$;

-- The product's costs after an entry: the last price, and the average weighted by the stock held.
create function interne.suivre_couts(p_produit public.products, p_avant numeric, p_quantite numeric, p_prix numeric) returns void
language sql volatile set search_path = '' as $$
  update public.products set
    cost_price = interne.arrondi(p_prix),
    average_cost = interne.arrondi(case when greatest(p_avant, 0) + p_quantite > 0
      then (greatest(p_avant, 0) * coalesce(p_produit.average_cost, p_produit.cost_price, p_prix) + p_quantite * p_prix) / (greatest(p_avant, 0) + p_quantite)
      else p_prix end)
  where id = p_produit.id
$$;

-- Today in the workspace's time zone (Africa/Libreville when it names none the server knows).
create function interne.jour_espace(p_org uuid, p_uid uuid) returns date
language sql stable set search_path = '' as $$
  select (interne.maintenant() at time zone coalesce(
    (select z.name from public.workspace_settings w join pg_catalog.pg_timezone_names z on z.name = w.timezone
     where interne.dans_espace(w.organization_id, w.user_id, p_org, p_uid) and (p_org is null or w.user_id is null) limit 1),
    'Africa/Libreville'))::date
$$;

create function public.apply_stock_correction(
  p_product_id uuid, p_new_quantity numeric, p_note text default null, p_org uuid default null, p_warehouse_id uuid default null
) returns void
language plpgsql volatile security definer set search_path = '' as $$
declare
  v_uid uuid := interne.appelant();
  v_produit public.products;
  v_entrepot uuid;
  v_ecart numeric;
begin
  perform interne.exiger_gestion_stock(p_org, interne.role_espace(p_org), 'Votre rôle ne permet pas de corriger le stock.');
  v_produit := interne.produit_suivi(p_org, v_uid, p_product_id);
  if p_new_quantity < 0 then raise exception 'La quantité ne peut pas être négative.'; end if;
  v_entrepot := interne.entrepot_appel(p_org, p_warehouse_id, 'Choisissez l''entrepôt à corriger.');
  v_ecart := trim_scale(round(p_new_quantity - interne.quantite_en(v_produit.id, v_entrepot), 3));
  if v_ecart <> 0 then
    perform interne.mouvement_stock(p_org, v_uid, v_produit.id, v_entrepot, v_ecart, 'correction', null, nullif(btrim(p_note), ''));
  end if;
end
$$;

create function public.record_supply(
  p_product_id uuid, p_quantity numeric, p_unit_price numeric default null, p_packaging_id uuid default null,
  p_packaging_count numeric default null, p_packaging_price numeric default null, p_supplier_name text default null,
  p_supplier_id uuid default null, p_org uuid default null, p_warehouse_id uuid default null,
  p_lot_number text default null, p_expires_on date default null
) returns void
language plpgsql volatile security definer set search_path = '' as $$
declare
  v_uid uuid := interne.appelant();
  v_produit public.products;
  v_entrepot uuid;
  v_colis public.product_packagings;
  v_quantite numeric;
  v_prix numeric;
  v_lot text := nullif(btrim(p_lot_number), '');
  v_nom text := nullif(btrim(p_supplier_name), '');
  v_fournisseur public.suppliers;
  v_avant numeric;
  v_lot_id uuid;
  v_reception uuid;
begin
  perform interne.exiger_gestion_stock(p_org, interne.role_espace(p_org), 'Votre rôle ne permet pas de réceptionner de marchandise.');
  v_produit := interne.produit_suivi(p_org, v_uid, p_product_id);
  v_entrepot := interne.entrepot_appel(p_org, p_warehouse_id, 'Choisissez l''entrepôt qui reçoit la marchandise.');
  if p_packaging_id is not null then
    select * into v_colis from public.product_packagings k where k.id = p_packaging_id and k.product_id = v_produit.id and k.is_active is not false;
    if not found then raise exception 'Ce conditionnement n''existe plus : choisissez-en un autre.'; end if;
    if coalesce(v_colis.content_quantity, 0) <= 0 then raise exception 'Ce conditionnement n''a pas de contenu valide : corrigez la fiche produit.'; end if;
    if coalesce(p_packaging_count, 0) <= 0 then raise exception 'Indiquez combien de « % » ont été reçus.', v_colis.label; end if;
    if coalesce(p_packaging_price, 0) <= 0 then raise exception 'Le prix d''un « % » doit être strictement positif.', v_colis.label; end if;
    v_quantite := trim_scale(round(p_packaging_count * v_colis.content_quantity, 3));
    v_prix := p_packaging_price / v_colis.content_quantity;
  else
    v_quantite := p_quantity;
    if v_quantite is null or v_quantite <= 0 then raise exception 'La quantité reçue doit être strictement positive.'; end if;
    if p_unit_price is null then raise exception 'Le prix d''achat est obligatoire.'; end if;
    v_prix := p_unit_price;
    if v_prix < 0 then raise exception 'Le prix d''achat ne peut pas être négatif.'; end if;
  end if;
  if v_produit.tracks_lots and v_lot is null then raise exception 'Ce produit suit ses lots : indiquez le numéro de lot reçu.'; end if;
  if p_supplier_id is not null then
    select * into v_fournisseur from public.suppliers f where f.id = p_supplier_id and interne.dans_espace(f.organization_id, f.user_id, p_org, v_uid);
    if not found then raise exception 'Fournisseur introuvable.'; end if;
  elsif v_nom is not null then
    select * into v_fournisseur from public.suppliers f
    where interne.dans_espace(f.organization_id, f.user_id, p_org, v_uid) and lower(f.name) = lower(v_nom) limit 1;
    if not found then
      insert into public.suppliers (organization_id, user_id, name) values (p_org, v_uid, v_nom) returning * into v_fournisseur;
    end if;
  end if;
  v_avant := interne.quantite_en(v_produit.id, v_entrepot);
  if v_lot is not null then v_lot_id := interne.entrer_lot(p_org, v_uid, v_produit.id, v_entrepot, v_lot, p_expires_on, v_quantite); end if;
  insert into public.supplies (organization_id, user_id, product_id, warehouse_id, supplier_id, supplier_name, quantity, unit_price,
    packaging_id, packaging_count, packaging_price, lot_id, created_by)
  values (p_org, v_uid, v_produit.id, v_entrepot, v_fournisseur.id, v_fournisseur.name, v_quantite, round(v_prix, 4),
    v_colis.id, case when v_colis.id is not null then p_packaging_count end, case when v_colis.id is not null then p_packaging_price end,
    v_lot_id, v_uid)
  returning id into v_reception;
  perform interne.mouvement_stock(p_org, v_uid, v_produit.id, v_entrepot, v_quantite, 'supply', v_reception);
  perform interne.suivre_couts(v_produit, v_avant, v_quantite, v_prix);
end
$$;

create function public.receive_purchase_order(p_order_id uuid, p_lines jsonb) returns jsonb
language plpgsql volatile security definer set search_path = '' as $$
declare
  v_uid uuid := interne.appelant();
  v_commande public.purchase_orders;
  v_org uuid;
  v_entrepot uuid;
  v_jour date;
  v_brute jsonb;
  v_ligne public.purchase_order_lines;
  v_produit public.products;
  v_quantite numeric;
  v_cout numeric;
  v_avant numeric;
  v_lot_id uuid;
  v_reception uuid;
  v_reliquats integer;
begin
  select * into v_commande from public.purchase_orders where id = p_order_id for update;
  if not found then raise exception 'Commande introuvable.'; end if;
  v_org := v_commande.organization_id;
  if v_org is null and v_commande.user_id <> v_uid then
    raise exception using errcode = '42501', message = 'Vous n''êtes pas membre de cet espace.';
  end if;
  perform interne.exiger_gestion_stock(v_org, interne.role_espace(v_org), 'Votre rôle ne permet pas de réceptionner de marchandise.');
  if v_commande.status not in ('draft', 'sent', 'partial') then raise exception 'Cette commande n''attend plus de marchandise.'; end if;
  if p_lines is null or jsonb_typeof(p_lines) <> 'array' or jsonb_array_length(p_lines) = 0 then
    raise exception 'Indiquez au moins une quantité reçue.';
  end if;
  v_entrepot := case when v_org is not null then coalesce(v_commande.warehouse_id, interne.entrepot_par_defaut(v_org)) end;
  v_jour := interne.jour_espace(v_org, v_uid);
  -- The stock rows the delivery moves, locked in one order (product id): receptions at once never deadlock.
  perform 1 from public.stocks st
  where st.warehouse_id is not distinct from v_entrepot and st.product_id in (
    select l.product_id from public.purchase_order_lines l where l.order_id = v_commande.id)
  order by st.product_id
  for update;
  for v_brute in select * from jsonb_array_elements(p_lines) loop
    if jsonb_typeof(v_brute) <> 'object' then raise exception 'Ligne de réception invalide.'; end if;
    select * into v_ligne from public.purchase_order_lines l where l.id = (v_brute ->> 'line_id')::uuid and l.order_id = v_commande.id for update;
    if not found then raise exception 'Cette ligne n''appartient pas à la commande.'; end if;
    v_quantite := (v_brute ->> 'quantity')::numeric;
    if v_quantite is null or v_quantite <= 0 then raise exception 'La quantité reçue doit être strictement positive.'; end if;
    select * into v_produit from public.products where id = v_ligne.product_id;
    if not found then raise exception 'Produit supprimé depuis la commande, à régler sur Quillmark web : %.', v_ligne.product_name; end if;
    v_cout := case when jsonb_typeof(v_brute -> 'unit_cost') in ('number', 'string') then (v_brute ->> 'unit_cost')::numeric
                   else coalesce(v_ligne.unit_cost, v_produit.cost_price, 0) end;
    if v_cout < 0 then raise exception 'Le prix d''achat ne peut pas être négatif.'; end if;
    v_avant := interne.quantite_en(v_produit.id, v_entrepot);
    v_lot_id := case when v_produit.tracks_lots then interne.entrer_lot(v_org, v_uid, v_produit.id, v_entrepot, v_jour::text, null, v_quantite) end;
    insert into public.supplies (organization_id, user_id, product_id, warehouse_id, supplier_id, quantity, unit_price, lot_id, purchase_order_id, created_by)
    values (v_org, v_uid, v_produit.id, v_entrepot, v_commande.supplier_id, v_quantite, v_cout, v_lot_id, v_commande.id, v_uid)
    returning id into v_reception;
    perform interne.mouvement_stock(v_org, v_uid, v_produit.id, v_entrepot, v_quantite, 'supply', v_reception);
    if v_cout > 0 then perform interne.suivre_couts(v_produit, v_avant, v_quantite, v_cout); end if;
    update public.purchase_order_lines set quantity_received = trim_scale(round(quantity_received + v_quantite, 3)) where id = v_ligne.id;
  end loop;
  select count(*) into v_reliquats from public.purchase_order_lines l where l.order_id = v_commande.id and l.quantity_received < l.quantity_ordered;
  update public.purchase_orders set status = case when v_reliquats = 0 then 'received' else 'partial' end where id = v_commande.id;
  return jsonb_build_object('lignes_recues', jsonb_array_length(p_lines), 'reliquats', v_reliquats);
end
$$;

revoke execute on function
  public.apply_stock_correction(uuid, numeric, text, uuid, uuid),
  public.record_supply(uuid, numeric, numeric, uuid, numeric, numeric, text, uuid, uuid, uuid, text, date),
  public.receive_purchase_order(uuid, jsonb)
from public, anon;
grant execute on function
  public.apply_stock_correction(uuid, numeric, text, uuid, uuid),
  public.record_supply(uuid, numeric, numeric, uuid, numeric, numeric, text, uuid, uuid, uuid, text, date),
  public.receive_purchase_order(uuid, jsonb)
to authenticated, service_role;
revoke execute on all functions in schema interne from public;
