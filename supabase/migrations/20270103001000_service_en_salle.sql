-- Table service: the floor plan, a bill opened at a table, ordered onto, priced under a list, sent
-- to the kitchen as tickets (one per zone and course), transferred, merged, cancelled, and the
-- three gestures that take a line off (cancelled before the kitchen, offered, lost). The bill's
-- rows are the workspace members' under row security, so these functions run as the caller and
-- check the role themselves; the kitchen's board and progress follow.

create unique index resto_orders_une_ouverte_par_table on public.resto_orders (table_id) where status = 'ouverte' and table_id is not null;

-- The bill a call names and the caller's role in its workspace (null in the personal space).
create function interne.addition(p_order_id uuid, out commande public.resto_orders, out role text)
language plpgsql stable set search_path = '' as $$
declare
  v_uid uuid := interne.appelant();
begin
  select * into commande from public.resto_orders where id = p_order_id;
  if not found then raise exception 'Addition introuvable.'; end if;
  if commande.organization_id is not null then
    role := interne.role_dans(commande.organization_id);
    if role is null then raise exception using errcode = '42501', message = 'Vous n''êtes pas membre de cet espace.'; end if;
  elsif commande.user_id <> v_uid then
    raise exception using errcode = '42501', message = 'Vous n''êtes pas membre de cet espace.';
  end if;
end
$$;

create function interne.exiger_vente(p_org uuid, p_role text) returns void
language plpgsql immutable set search_path = '' as $$
begin
  if p_org is not null and coalesce(p_role, '') not in ('owner', 'admin', 'manager', 'sales', 'cashier') then
    raise exception using errcode = '42501', message = 'Votre rôle ne permet pas de prendre de commande.';
  end if;
end
$$;

create function interne.exiger_ouverte(p_commande public.resto_orders) returns void
language plpgsql immutable set search_path = '' as $$
begin
  if p_commande.status <> 'ouverte' then raise exception 'Cette addition est close.'; end if;
end
$$;

-- A reason typed by the waiter: trimmed, required when `p_requis` names the refusal, 300 characters at most.
create function interne.motif(p_texte text, p_requis text) returns text
language plpgsql immutable set search_path = '' as $$
declare
  v_texte text := nullif(btrim(p_texte), '');
begin
  if v_texte is null and p_requis is not null then raise exception '%', p_requis; end if;
  if char_length(v_texte) > 300 then raise exception 'Le motif ne peut pas dépasser 300 caractères.'; end if;
  return v_texte;
end
$$;

create function interne.nom_serveur(p_uid uuid) returns text
language sql stable set search_path = '' as $$
  select coalesce((select nullif(p.full_name, '') from public.profiles p where p.id = p_uid), 'Serveur')
$$;

-- A bill's totals from its lines: what counts (ordered, sent, served), what is paid, what remains.
create function interne.totaux_commande(p_order_id uuid) returns jsonb
language sql stable set search_path = '' as $$
  select jsonb_build_object(
    'total', interne.arrondi(coalesce(sum(l.total_value) filter (where l.status in ('saisie', 'envoyee', 'servie')), 0)),
    'paid', interne.arrondi(coalesce(sum(l.total_value) filter (where l.paid_sale_id is not null), 0)),
    'remaining', interne.arrondi(coalesce(sum(l.total_value) filter (where l.status in ('saisie', 'envoyee', 'servie') and l.paid_sale_id is null), 0)),
    'line_count', count(*) filter (where l.status in ('saisie', 'envoyee', 'servie')))
  from public.resto_order_lines l where l.order_id = p_order_id
$$;

-- Whether a line is in the kitchen: a ticket not cancelled carries it.
create function interne.en_cuisine(p_line_id uuid) returns boolean
language sql stable set search_path = '' as $$
  select exists (select 1 from public.resto_prep_ticket_items i join public.resto_prep_tickets t on t.id = i.ticket_id
                 where i.line_id = p_line_id and t.status <> 'cancelled')
$$;

-- Where a product is prepared: its category's zone if active, else the workspace's default zone.
create function interne.route_produit(p_produit public.products, out zone uuid, out course text)
language sql stable set search_path = '' as $$
  select
    coalesce(
      (select z.id from public.resto_prep_zones z join public.categories c on c.prep_zone_id = z.id
       where c.id = p_produit.category_id and z.is_active),
      (select z.id from public.resto_prep_zones z
       where interne.dans_espace(z.organization_id, z.user_id, p_produit.organization_id, p_produit.user_id) and z.is_active and z.is_default
       order by z.sort_order, z.name collate "fr-x-icu" limit 1)),
    coalesce((select c.course from public.categories c where c.id = p_produit.category_id
              and c.course in ('entree', 'plat', 'dessert', 'boisson')), 'plat')
$$;

-- A product's price under a price list: the list's own price, else the card price moved by its
-- percentage; a multiplying option's delta is added before.
create function interne.prix_sous_liste(p_produit public.products, p_liste public.menu_price_lists, p_delta numeric) returns numeric
language sql stable set search_path = '' as $$
  select coalesce(
    (select interne.arrondi(m.price + p_delta) from public.menu_prices m where m.product_id = p_produit.id and m.price_list_id = p_liste.id),
    interne.arrondi((p_produit.unit_price + p_delta) * (1 + coalesce(p_liste.percent_delta, 0) / 100)))
$$;

create function public.resto_floor_plan(p_org uuid default null) returns jsonb
language plpgsql stable security invoker set search_path = '' as $$
declare
  v_uid uuid := interne.appelant();
begin
  perform interne.role_espace(p_org);
  return jsonb_build_object(
    'rooms', coalesce((select jsonb_agg(jsonb_build_object('id', r.id, 'name', r.name, 'position', r.position, 'is_active', r.is_active)
        order by r.position, r.id)
      from public.resto_rooms r where interne.dans_espace(r.organization_id, r.user_id, p_org, v_uid)), '[]'),
    'tables', coalesce((select jsonb_agg(jsonb_build_object('id', t.id, 'room_id', t.room_id, 'label', t.label, 'seats', t.seats,
        'position_x', trim_scale(t.position_x), 'position_y', trim_scale(t.position_y), 'is_active', t.is_active) order by t.label, t.id)
      from public.resto_tables t where interne.dans_espace(t.organization_id, t.user_id, p_org, v_uid)), '[]'),
    'orders', coalesce((select jsonb_agg(jsonb_build_object('id', o.id, 'code', o.code, 'table_id', o.table_id, 'user_id', o.user_id,
        'waiter_name', interne.nom_serveur(o.user_id), 'opened_at', o.opened_at, 'bill_requested_at', o.bill_requested_at,
        'guest_count', o.guest_count, 'customer_name', o.customer_name) || interne.totaux_commande(o.id) order by o.opened_at, o.id)
      from public.resto_orders o where interne.dans_espace(o.organization_id, o.user_id, p_org, v_uid) and o.status = 'ouverte'), '[]'));
end
$$;

create function public.open_resto_order(p_org uuid default null, p_table_id uuid default null, p_warehouse_id uuid default null) returns uuid
language plpgsql volatile security invoker set search_path = '' as $$
declare
  v_uid uuid := interne.appelant();
  v_table public.resto_tables;
  v_entrepot uuid;
  v_rang integer;
  v_id uuid;
begin
  perform interne.exiger_vente(p_org, interne.role_espace(p_org));
  if p_table_id is not null then
    select * into v_table from public.resto_tables t where t.id = p_table_id and interne.dans_espace(t.organization_id, t.user_id, p_org, v_uid);
    if not found then raise exception 'Table introuvable.'; end if;
    if v_table.is_active is not true then raise exception 'Cette table est hors service.'; end if;
    if exists (select 1 from public.resto_orders o where o.table_id = v_table.id and o.status = 'ouverte') then
      raise exception 'Cette table a déjà une addition ouverte.';
    end if;
  end if;
  if p_org is not null then
    v_entrepot := p_warehouse_id;
    if v_entrepot is not null and not exists (select 1 from public.warehouses w where w.organization_id = p_org and w.id = v_entrepot and w.is_active) then
      raise exception 'Entrepôt introuvable dans cette organisation.';
    end if;
    v_entrepot := coalesce(v_entrepot, (select s.default_warehouse_id from public.inventory_settings s
                                        where s.organization_id = p_org and s.user_id is null limit 1));
  end if;
  -- One workspace's bills are numbered one after the other.
  perform pg_advisory_xact_lock(hashtextextended('additions:' || coalesce(p_org, v_uid)::text, 0));
  select count(*) + 1 into v_rang from public.resto_orders o where interne.dans_espace(o.organization_id, o.user_id, p_org, v_uid);
  begin
    insert into public.resto_orders (organization_id, user_id, code, table_id, warehouse_id, status)
    values (p_org, v_uid, 'A-' || lpad(v_rang::text, 4, '0'), p_table_id, v_entrepot, 'ouverte')
    returning id into v_id;
  exception when unique_violation then
    raise exception 'Cette table a déjà une addition ouverte.';
  end;
  return v_id;
end
$$;

create function public.resto_order_detail(p_order_id uuid) returns jsonb
language plpgsql stable security invoker set search_path = '' as $$
declare
  o public.resto_orders := (interne.addition(p_order_id)).commande;
begin
  return jsonb_build_object(
    'order', jsonb_build_object('id', o.id, 'code', o.code, 'status', o.status, 'organization_id', o.organization_id,
      'warehouse_id', o.warehouse_id, 'warehouse_name', (select w.name from public.warehouses w where w.id = o.warehouse_id),
      'table_id', o.table_id, 'table_label', (select t.label from public.resto_tables t where t.id = o.table_id), 'user_id', o.user_id,
      'waiter_name', interne.nom_serveur(o.user_id), 'guest_count', o.guest_count, 'customer_name', o.customer_name,
      'client_id', o.client_id, 'note', o.note, 'bill_requested_at', o.bill_requested_at, 'opened_at', o.opened_at,
      'closed_at', o.closed_at, 'cancel_reason', o.cancel_reason, 'price_list_id', o.price_list_id,
      'price_list_name', (select m.name from public.menu_price_lists m where m.id = o.price_list_id)),
    'lines', coalesce((select jsonb_agg(jsonb_build_object('id', l.id, 'product_id', l.product_id, 'product_name', l.product_name,
        'line_label', l.line_label, 'options', l.options, 'unit', l.unit, 'quantity', trim_scale(l.quantity),
        'unit_price', trim_scale(l.unit_price), 'total_value', trim_scale(l.total_value), 'status', l.status, 'note', l.note,
        'sent_at', l.sent_at, 'cancelled_at', l.cancelled_at, 'cancel_reason', l.cancel_reason, 'paid_sale_id', l.paid_sale_id,
        'receipt_number', (select v.receipt_number from public.pos_sales v where v.id = l.paid_sale_id),
        'split_from_line_id', l.split_from_line_id, 'created_at', l.created_at) order by l.created_at, l.id)
      from public.resto_order_lines l where l.order_id = o.id), '[]'));
end
$$;

create function public.add_resto_order_lines(p_order_id uuid, p_lines jsonb) returns void
language plpgsql volatile security invoker set search_path = '' as $$
declare
  v_uid uuid := interne.appelant();
  v_addition record := interne.addition(p_order_id);
  o public.resto_orders := v_addition.commande;
  v_liste public.menu_price_lists;
  v_brute jsonb;
  v_rang integer;
  v_produit public.products;
  v_quantite numeric;
  v_options jsonb;
  v_option uuid;
  v_mult record;
  v_ajouts numeric;
  v_prix numeric;
  v_libelle text;
  v_route record;
begin
  perform interne.exiger_vente(o.organization_id, v_addition.role);
  perform interne.exiger_ouverte(o);
  if p_lines is null or jsonb_typeof(p_lines) <> 'array' or jsonb_array_length(p_lines) = 0 then
    raise exception 'Aucun article à ajouter.';
  end if;
  if o.price_list_id is not null then select * into v_liste from public.menu_price_lists where id = o.price_list_id; end if;
  for v_brute, v_rang in select e.value, e.ordinality::integer from jsonb_array_elements(p_lines) with ordinality e loop
    if jsonb_typeof(v_brute) <> 'object' then raise exception 'Ligne de commande invalide.'; end if;
    select * into v_produit from public.products p
    where p.id = (v_brute ->> 'product_id')::uuid and p.is_active
      and interne.dans_espace(p.organization_id, p.user_id, o.organization_id, case when o.organization_id is null then o.user_id end);
    if not found then raise exception 'Article introuvable dans cet espace.'; end if;
    v_quantite := (v_brute ->> 'quantity')::numeric;
    if v_quantite is null or v_quantite <= 0 then raise exception 'La quantité doit être positive.'; end if;
    v_options := '[]';
    if jsonb_typeof(v_brute -> 'option_ids') = 'array' then
      for v_option in select (x #>> '{}')::uuid from jsonb_array_elements(v_brute -> 'option_ids') x loop
        select coalesce(v_options || jsonb_build_object('option_id', mo.id, 'group_label', g.name, 'option_label', mo.name,
                 'price_delta', trim_scale(mo.price_delta), 'multiplie', g.stock_effect = 'multiply'), v_options)
          into v_options
        from public.menu_options mo join public.menu_option_groups g on g.id = mo.group_id
        where mo.id = v_option and g.product_id = v_produit.id;
        if not found then raise exception 'Option introuvable pour cet article.'; end if;
      end loop;
    end if;
    select (x ->> 'option_label') as nom, (x ->> 'price_delta')::numeric as delta into v_mult
    from jsonb_array_elements(v_options) with ordinality a(x, n) where (x ->> 'multiplie')::boolean order by n limit 1;
    select coalesce(sum((x ->> 'price_delta')::numeric), 0) into v_ajouts from jsonb_array_elements(v_options) x where not (x ->> 'multiplie')::boolean;
    v_prix := interne.arrondi(interne.prix_sous_liste(v_produit, v_liste, coalesce(v_mult.delta, 0)) + v_ajouts);
    if v_prix < 0 then raise exception 'Le prix de « % » avec ces options serait négatif.', v_produit.name; end if;
    v_libelle := v_produit.name || coalesce(' (' || v_mult.nom || ')', '')
      || coalesce(' + ' || (select string_agg(x ->> 'option_label', ' + ' order by n) from jsonb_array_elements(v_options) with ordinality a(x, n)
                            where not (x ->> 'multiplie')::boolean), '');
    v_route := interne.route_produit(v_produit);
    insert into public.resto_order_lines (organization_id, user_id, order_id, product_id, product_name, line_label, options, unit, quantity,
      unit_price, total_value, status, note, course, zone_id, created_at)
    values (o.organization_id, v_uid, o.id, v_produit.id, v_produit.name, case when jsonb_array_length(v_options) > 0 then v_libelle end,
      (select coalesce(jsonb_agg(x - 'multiplie'), '[]') from jsonb_array_elements(v_options) x), v_produit.unit, v_quantite, v_prix,
      interne.arrondi(v_quantite * v_prix), 'saisie', nullif(btrim(v_brute ->> 'note'), ''), v_route.course, v_route.zone,
      -- Lines of one call keep their order.
      interne.maintenant() + make_interval(secs => v_rang / 1000.0));
  end loop;
end
$$;

create function public.set_resto_order_price_list(p_order_id uuid, p_price_list_id uuid default null) returns void
language plpgsql volatile security invoker set search_path = '' as $$
declare
  v_addition record := interne.addition(p_order_id);
  o public.resto_orders := v_addition.commande;
  v_id uuid;
begin
  perform interne.exiger_vente(o.organization_id, v_addition.role);
  perform interne.exiger_ouverte(o);
  if p_price_list_id is not null then
    select m.id into v_id from public.menu_price_lists m
    where m.id = p_price_list_id and m.is_active and interne.dans_espace(m.organization_id, m.user_id, o.organization_id, o.user_id);
    if not found then raise exception 'Tarif introuvable.'; end if;
  end if;
  update public.resto_orders set price_list_id = v_id where id = o.id;
end
$$;

create function public.set_resto_bill_requested(p_order_id uuid, p_requested boolean) returns void
language plpgsql volatile security invoker set search_path = '' as $$
declare
  v_addition record := interne.addition(p_order_id);
begin
  perform interne.exiger_vente((v_addition.commande).organization_id, v_addition.role);
  perform interne.exiger_ouverte(v_addition.commande);
  update public.resto_orders set bill_requested_at = case when p_requested then interne.maintenant() end where id = p_order_id;
end
$$;

create function public.transfer_resto_order(p_order_id uuid, p_table_id uuid default null, p_user_id uuid default null) returns void
language plpgsql volatile security invoker set search_path = '' as $$
declare
  v_uid uuid := interne.appelant();
  v_addition record := interne.addition(p_order_id);
  o public.resto_orders := v_addition.commande;
  v_table uuid := o.table_id;
  v_serveur uuid := o.user_id;
begin
  perform interne.exiger_vente(o.organization_id, v_addition.role);
  perform interne.exiger_ouverte(o);
  if p_table_id is not null and p_table_id is distinct from o.table_id then
    select t.id into v_table from public.resto_tables t
    where t.id = p_table_id and t.is_active and interne.dans_espace(t.organization_id, t.user_id, o.organization_id, v_uid);
    if not found then raise exception 'Table introuvable.'; end if;
    if exists (select 1 from public.resto_orders x where x.table_id = v_table and x.status = 'ouverte') then
      raise exception 'Cette table a déjà une addition ouverte : utilisez « Fusionner ».';
    end if;
  end if;
  if p_user_id is not null and p_user_id is distinct from o.user_id then
    if (o.organization_id is not null and not exists (select 1 from public.organization_members m
                                                       where m.organization_id = o.organization_id and m.user_id = p_user_id))
       or (o.organization_id is null and p_user_id <> v_uid) then
      raise exception 'Ce serveur ne fait pas partie de l''équipe.';
    end if;
    v_serveur := p_user_id;
  end if;
  if v_table is not distinct from o.table_id and v_serveur = o.user_id then raise exception 'Rien à transférer.'; end if;
  update public.resto_orders set table_id = v_table, user_id = v_serveur where id = o.id;
end
$$;

create function public.merge_resto_orders(p_source_order_id uuid, p_target_order_id uuid) returns void
language plpgsql volatile security invoker set search_path = '' as $$
declare
  v_source record := interne.addition(p_source_order_id);
  v_cible record := interne.addition(p_target_order_id);
begin
  perform interne.exiger_vente((v_source.commande).organization_id, v_source.role);
  if (v_source.commande).id = (v_cible.commande).id then raise exception 'Une addition ne se fusionne pas avec elle-même.'; end if;
  if (v_source.commande).organization_id is distinct from (v_cible.commande).organization_id then
    raise exception 'Ces additions ne sont pas du même espace.';
  end if;
  perform interne.exiger_ouverte(v_source.commande);
  perform interne.exiger_ouverte(v_cible.commande);
  update public.resto_order_lines set order_id = (v_cible.commande).id where order_id = (v_source.commande).id;
  update public.resto_prep_tickets set order_id = (v_cible.commande).id where order_id = (v_source.commande).id;
  update public.resto_orders set status = 'fusionnee', merged_into_id = (v_cible.commande).id, closed_at = interne.maintenant() where id = (v_source.commande).id;
end
$$;

create function public.annuler_addition(p_order_id uuid, p_reason text default null) returns void
language plpgsql volatile security invoker set search_path = '' as $$
declare
  v_addition record := interne.addition(p_order_id);
  o public.resto_orders := v_addition.commande;
  v_restent boolean;
  v_raison text;
begin
  perform interne.exiger_vente(o.organization_id, v_addition.role);
  perform interne.exiger_ouverte(o);
  v_restent := exists (select 1 from public.resto_order_lines l
                       where l.order_id = o.id and l.paid_sale_id is null and l.status in ('envoyee', 'servie'));
  if v_restent and o.organization_id is not null and coalesce(v_addition.role, '') not in ('owner', 'admin', 'manager') then
    raise exception using errcode = '42501', message = 'Des articles restent à régler : seul un responsable peut annuler cette addition.';
  end if;
  v_raison := interne.motif(p_reason, case when v_restent then 'Indiquez le motif de l''annulation.' end);
  update public.resto_order_lines set status = 'annulee', cancelled_at = interne.maintenant(), cancel_reason = v_raison
  where order_id = o.id and paid_sale_id is null and status in ('saisie', 'envoyee', 'servie');
  update public.resto_prep_tickets set status = 'cancelled', cancel_reason = coalesce(v_raison, 'Addition annulée')
  where order_id = o.id and status in ('hold', 'sent', 'in_progress');
  update public.resto_orders set status = 'annulee', cancel_reason = v_raison, closed_at = interne.maintenant() where id = o.id;
end
$$;

-- A line of an open bill that may still be taken off (counted, not paid), with its bill and role.
create function interne.ligne_retirable(p_line_id uuid, out ligne public.resto_order_lines, out commande public.resto_orders, out role text)
language plpgsql volatile set search_path = '' as $$
declare
  v_addition record;
begin
  perform interne.appelant();
  select * into ligne from public.resto_order_lines where id = p_line_id for update;
  if not found then raise exception 'Ligne introuvable.'; end if;
  v_addition := interne.addition(ligne.order_id);
  commande := v_addition.commande;
  role := v_addition.role;
  perform interne.exiger_vente(commande.organization_id, role);
  perform interne.exiger_ouverte(commande);
  if ligne.paid_sale_id is not null then raise exception 'Cette ligne est déjà réglée : elle ne peut plus être retirée.'; end if;
  if ligne.status not in ('saisie', 'envoyee', 'servie') then raise exception 'Cette ligne est déjà retirée de l''addition.'; end if;
end
$$;

-- The line's goods leave the bill's warehouse (an offered or lost dish), linked sides included.
create function interne.sortir_matiere(p_commande public.resto_orders, p_ligne public.resto_order_lines, p_genre text) returns void
language plpgsql volatile set search_path = '' as $$
declare
  v_effet record;
begin
  for v_effet in select * from interne.effet_stock(p_ligne.product_id, p_ligne.quantity,
      array(select (x ->> 'option_id')::uuid from jsonb_array_elements(p_ligne.options) x)) loop
    perform interne.mouvement_stock(p_commande.organization_id, (select auth.uid()), v_effet.product_id, p_commande.warehouse_id,
      -v_effet.quantite, p_genre, p_ligne.id);
  end loop;
end
$$;

create function public.annuler_ligne_commande(p_line_id uuid, p_reason text default null) returns void
language plpgsql volatile security invoker set search_path = '' as $$
declare
  r record := interne.ligne_retirable(p_line_id);
begin
  if (r.ligne).status = 'servie' or interne.en_cuisine((r.ligne).id) then
    raise exception 'Cette ligne est déjà partie en cuisine. Choisissez « Offert » ou « Casse ».';
  end if;
  update public.resto_order_lines set status = 'annulee', cancelled_at = interne.maintenant(), cancel_reason = interne.motif(p_reason, null) where id = (r.ligne).id;
end
$$;

create function public.offrir_ligne_commande(p_line_id uuid, p_reason text) returns void
language plpgsql volatile security invoker set search_path = '' as $$
declare
  r record := interne.ligne_retirable(p_line_id);
  v_raison text := interne.motif(p_reason, 'Indiquez pourquoi cette ligne est offerte.');
begin
  if exists (select 1 from public.resto_prep_zones z
             where interne.dans_espace(z.organization_id, z.user_id, (r.commande).organization_id, (r.commande).user_id) and z.is_active)
     and not ((r.ligne).status = 'servie' or interne.en_cuisine((r.ligne).id)) then
    raise exception 'Envoyez d''abord cette ligne en cuisine : un plat offert se prépare comme les autres.';
  end if;
  update public.resto_order_lines set status = 'offerte', cancelled_at = interne.maintenant(), cancel_reason = v_raison where id = (r.ligne).id;
  perform interne.sortir_matiere(r.commande, r.ligne, 'offert');
end
$$;

create function public.perdre_ligne_commande(p_line_id uuid, p_reason text) returns void
language plpgsql volatile security invoker set search_path = '' as $$
declare
  r record := interne.ligne_retirable(p_line_id);
  v_raison text := interne.motif(p_reason, 'Indiquez la cause de la casse ou de la perte.');
begin
  update public.resto_order_lines set status = 'perdue', cancelled_at = interne.maintenant(), cancel_reason = v_raison where id = (r.ligne).id;
  perform interne.sortir_matiere(r.commande, r.ligne, 'perte');
end
$$;

-- The kitchen side: what a bill still has to send, sending lines as tickets (numbered per bill
-- and zone, held courses waiting), calling a held course, the pass's board, a ticket's progress.
create function public.resto_envoi_etat(p_order_id uuid) returns jsonb
language plpgsql stable security invoker set search_path = '' as $$
declare
  o public.resto_orders := (interne.addition(p_order_id)).commande;
begin
  return jsonb_build_object(
    'zones', coalesce((select jsonb_agg(jsonb_build_object('id', z.id, 'name', z.name, 'code', z.code, 'is_default', z.is_default)
        order by z.sort_order, z.name collate "fr-x-icu")
      from public.resto_prep_zones z
      where interne.dans_espace(z.organization_id, z.user_id, o.organization_id, o.user_id) and z.is_active), '[]'),
    'lines', coalesce((select jsonb_agg(jsonb_build_object('line_id', l.id, 'label', coalesce(l.line_label, l.product_name),
        'quantity', trim_scale(l.quantity), 'unit', l.unit, 'note', l.note,
        'in_kitchen', interne.en_cuisine(l.id) or l.status <> 'saisie', 'zone_id', l.zone_id, 'course', l.course) order by l.created_at, l.id)
      from public.resto_order_lines l where l.order_id = o.id and l.status in ('saisie', 'envoyee', 'servie')), '[]'),
    'tickets', coalesce((select jsonb_agg(jsonb_build_object('id', t.id, 'zone_id', t.zone_id, 'sequence', t.sequence, 'course', t.course,
        'status', t.status, 'sent_at', t.sent_at, 'ready_at', t.ready_at,
        'item_count', (select count(*) from public.resto_prep_ticket_items i where i.ticket_id = t.id)) order by t.created_at, t.id)
      from public.resto_prep_tickets t where t.order_id = o.id), '[]'));
end
$$;

create function public.send_prep_tickets(p_order_id uuid, p_lines jsonb, p_hold jsonb default null) returns jsonb
language plpgsql volatile security invoker set search_path = '' as $$
declare
  v_uid uuid := interne.appelant();
  v_addition record := interne.addition(p_order_id);
  o public.resto_orders := v_addition.commande;
  v_retenues text[] := array(select x #>> '{}' from jsonb_array_elements(case when jsonb_typeof(p_hold) = 'array' then p_hold else '[]' end) x);
  v_brute jsonb;
  v_ligne public.resto_order_lines;
  v_course text;
  v_groupes jsonb := '[]';
  g record;
  v_precedente integer;
  v_sequence integer := 1;
  v_bon uuid;
  v_bons uuid[] := '{}';
begin
  perform interne.exiger_vente(o.organization_id, v_addition.role);
  perform interne.exiger_ouverte(o);
  if p_lines is null or jsonb_typeof(p_lines) <> 'array' or jsonb_array_length(p_lines) = 0 then raise exception 'Aucune ligne à envoyer.'; end if;
  -- The bill's row orders two sendings of the same bill.
  perform 1 from public.resto_orders where id = o.id for update;
  for v_brute in select * from jsonb_array_elements(p_lines) loop
    select * into v_ligne from public.resto_order_lines l
    where l.id = case when jsonb_typeof(v_brute) = 'object' then (v_brute ->> 'line_id')::uuid end and l.order_id = o.id;
    if not found or v_ligne.status <> 'saisie' or interne.en_cuisine(v_ligne.id) then
      raise exception 'Une ligne est déjà partie ou n''est plus sur l''addition.';
    end if;
    v_course := coalesce(v_brute ->> 'course', v_ligne.course);
    if v_course not in ('entree', 'plat', 'dessert', 'boisson') then raise exception 'Service inconnu.'; end if;
    if v_ligne.zone_id is null or not exists (select 1 from public.resto_prep_zones z where z.id = v_ligne.zone_id and z.is_active
        and interne.dans_espace(z.organization_id, z.user_id, o.organization_id, o.user_id)) then
      raise exception '« % » n''a pas de zone de préparation.', coalesce(v_ligne.line_label, v_ligne.product_name);
    end if;
    v_groupes := v_groupes || jsonb_build_object('zone', v_ligne.zone_id, 'course', v_course, 'ligne', v_ligne.id);
  end loop;
  for g in
    select (x ->> 'zone')::uuid as zone, x ->> 'course' as course, array_agg((x ->> 'ligne')::uuid order by n) as lignes, min(n) as premier
    from jsonb_array_elements(v_groupes) with ordinality a(x, n) group by 1, 2 order by premier
  loop
    select coalesce(max(t.sequence), 0) into v_precedente from public.resto_prep_tickets t where t.order_id = o.id and t.zone_id = g.zone;
    insert into public.resto_prep_tickets (organization_id, user_id, order_id, zone_id, sequence, course, status, sent_at)
    values (o.organization_id, v_uid, o.id, g.zone, v_precedente + 1, g.course,
      case when g.course = any(v_retenues) then 'hold' else 'sent' end, case when g.course = any(v_retenues) then null else interne.maintenant() end)
    returning id into v_bon;
    v_sequence := greatest(v_sequence, v_precedente + 1);
    insert into public.resto_prep_ticket_items (organization_id, user_id, ticket_id, line_id, label, quantity, unit, note, position)
    select o.organization_id, v_uid, v_bon, l.id, coalesce(l.line_label, l.product_name), l.quantity, l.unit, l.note, k.n - 1
    from unnest(g.lignes) with ordinality k(id, n) join public.resto_order_lines l on l.id = k.id;
    update public.resto_order_lines set status = 'envoyee', course = g.course, sent_at = interne.maintenant() where id = any(g.lignes);
    v_bons := v_bons || v_bon;
  end loop;
  return jsonb_build_object('sequence', v_sequence, 'tickets', to_jsonb(v_bons));
end
$$;

create function public.call_next_course(p_order_id uuid, p_course text) returns integer
language plpgsql volatile security invoker set search_path = '' as $$
declare
  v_addition record := interne.addition(p_order_id);
  v_nombre integer;
begin
  perform interne.exiger_vente((v_addition.commande).organization_id, v_addition.role);
  update public.resto_prep_tickets set status = 'sent', sent_at = interne.maintenant()
  where order_id = p_order_id and course = btrim(p_course) and status = 'hold';
  get diagnostics v_nombre = row_count;
  return v_nombre;
end
$$;

create function public.prep_board(p_org uuid default null, p_zone uuid default null, p_limit integer default null) returns jsonb
language plpgsql stable security invoker set search_path = '' as $$
declare
  v_uid uuid := interne.appelant();
  v_limite integer := greatest(1, least(coalesce(p_limit, 200), 1000));
begin
  perform interne.role_espace(p_org);
  return (
    with actifs as (
      select t.* from public.resto_prep_tickets t
      where interne.dans_espace(t.organization_id, t.user_id, p_org, v_uid) and t.status in ('hold', 'sent', 'in_progress', 'ready')
        and (p_zone is null or t.zone_id = p_zone)
    ), montres as (
      select a.* from actifs a
      order by coalesce(a.sent_at, a.created_at), array_position(array['entree', 'plat', 'dessert', 'boisson'], a.course), a.id
      limit v_limite
    )
    select jsonb_build_object(
      'zones', coalesce((select jsonb_agg(jsonb_build_object('id', z.id, 'name', z.name, 'code', z.code, 'sort_order', z.sort_order,
          'is_default', z.is_default, 'is_active', z.is_active, 'warn_after_minutes', z.warn_after_minutes,
          'late_after_minutes', z.late_after_minutes) order by z.sort_order, z.name collate "fr-x-icu")
        from public.resto_prep_zones z where interne.dans_espace(z.organization_id, z.user_id, p_org, v_uid)), '[]'),
      'counts', (select jsonb_build_object('hold', count(*) filter (where status = 'hold'), 'sent', count(*) filter (where status = 'sent'),
          'in_progress', count(*) filter (where status = 'in_progress'), 'ready', count(*) filter (where status = 'ready'), 'total', count(*))
        from actifs),
      'tickets', coalesce((select jsonb_agg(jsonb_build_object('id', m.id, 'order_id', m.order_id, 'order_code', o.code,
          'table_label', (select t.label from public.resto_tables t where t.id = o.table_id), 'waiter_name', interne.nom_serveur(o.user_id),
          'zone_id', m.zone_id, 'sequence', m.sequence, 'course', m.course, 'status', m.status, 'note', m.note, 'created_at', m.created_at,
          'sent_at', m.sent_at, 'started_at', m.started_at, 'ready_at', m.ready_at,
          'items', coalesce((select jsonb_agg(jsonb_build_object('id', i.id, 'label', i.label, 'quantity', trim_scale(i.quantity), 'unit', i.unit,
              'note', i.note, 'cancelled', coalesce(l.status in ('annulee', 'perdue'), false)) order by i.position, i.id)
            from public.resto_prep_ticket_items i left join public.resto_order_lines l on l.id = i.line_id where i.ticket_id = m.id), '[]'))
          order by coalesce(m.sent_at, m.created_at), array_position(array['entree', 'plat', 'dessert', 'boisson'], m.course), m.id)
        from montres m join public.resto_orders o on o.id = m.order_id), '[]')));
end
$$;

create function public.advance_prep_ticket(p_ticket_id uuid, p_status text, p_reason text default null) returns void
language plpgsql volatile security invoker set search_path = '' as $$
declare
  v_bon public.resto_prep_tickets;
  v_statut text := btrim(coalesce(p_status, ''));
  v_suivant text;
  v_raison text;
begin
  perform interne.appelant();
  select * into v_bon from public.resto_prep_tickets where id = p_ticket_id for update;
  if not found then raise exception 'Bon introuvable.'; end if;
  perform interne.addition(v_bon.order_id);
  if v_statut = 'cancelled' then
    if v_bon.status not in ('hold', 'sent', 'in_progress', 'ready') then raise exception 'Ce bon est déjà terminé.'; end if;
    v_raison := interne.motif(p_reason, 'Indiquez le motif.');
    update public.resto_prep_tickets set status = 'cancelled', cancel_reason = v_raison where id = v_bon.id;
    return;
  end if;
  v_suivant := case v_bon.status when 'sent' then 'in_progress' when 'in_progress' then 'ready' when 'ready' then 'served' end;
  if v_statut is distinct from v_suivant then
    if v_bon.status = 'hold' then raise exception 'Ce bon attend la réclame en salle.'; end if;
    raise exception 'Ce bon a déjà changé d''étape.';
  end if;
  update public.resto_prep_tickets set status = v_statut,
    started_at = case when v_statut = 'in_progress' then interne.maintenant() else started_at end,
    ready_at = case when v_statut = 'ready' then interne.maintenant() else ready_at end,
    served_at = case when v_statut = 'served' then interne.maintenant() else served_at end
  where id = v_bon.id;
  if v_statut = 'served' then
    update public.resto_order_lines l set status = 'servie'
    from public.resto_prep_ticket_items i where i.ticket_id = v_bon.id and l.id = i.line_id and l.status = 'envoyee';
  end if;
end
$$;

revoke execute on function
  public.resto_floor_plan(uuid), public.open_resto_order(uuid, uuid, uuid), public.resto_order_detail(uuid),
  public.add_resto_order_lines(uuid, jsonb), public.set_resto_order_price_list(uuid, uuid), public.set_resto_bill_requested(uuid, boolean),
  public.transfer_resto_order(uuid, uuid, uuid), public.merge_resto_orders(uuid, uuid), public.annuler_addition(uuid, text),
  public.annuler_ligne_commande(uuid, text), public.offrir_ligne_commande(uuid, text), public.perdre_ligne_commande(uuid, text),
  public.resto_envoi_etat(uuid), public.send_prep_tickets(uuid, jsonb, jsonb), public.call_next_course(uuid, text),
  public.prep_board(uuid, uuid, integer), public.advance_prep_ticket(uuid, text, text)
from public, anon;
grant execute on function
  public.resto_floor_plan(uuid), public.open_resto_order(uuid, uuid, uuid), public.resto_order_detail(uuid),
  public.add_resto_order_lines(uuid, jsonb), public.set_resto_order_price_list(uuid, uuid), public.set_resto_bill_requested(uuid, boolean),
  public.transfer_resto_order(uuid, uuid, uuid), public.merge_resto_orders(uuid, uuid), public.annuler_addition(uuid, text),
  public.annuler_ligne_commande(uuid, text), public.offrir_ligne_commande(uuid, text), public.perdre_ligne_commande(uuid, text),
  public.resto_envoi_etat(uuid), public.send_prep_tickets(uuid, jsonb, jsonb), public.call_next_course(uuid, text),
  public.prep_board(uuid, uuid, integer), public.advance_prep_ticket(uuid, text, text)
to authenticated, service_role;
-- These run as the caller: the helpers they share are the caller's to execute.
revoke execute on all functions in schema interne from public;
grant execute on all functions in schema interne to authenticated, service_role;
