-- Settling a table's bill, in full or by lines and quantities: one sale in the cashier's open
-- session, idempotent on the till's reference, the stock out of the bill's warehouse. A line
-- settled in part is split: the settled quantity becomes its own paid line.

-- A settled bill as the till reads it.
create function interne.resultat_reglement(v public.pos_sales, p_commande uuid, p_rejoue boolean) returns jsonb
language sql stable set search_path = '' as $$
  select interne.resultat_vente(v, p_rejoue) || jsonb_build_object(
    'order_status', (select o.status from public.resto_orders o where o.id = p_commande),
    'reste_a_payer', (select interne.arrondi(coalesce(sum(l.total_value), 0)) from public.resto_order_lines l
                      where l.order_id = p_commande and l.status in ('saisie', 'envoyee', 'servie') and l.paid_sale_id is null))
$$;

create function public.settle_resto_order(
  p_order_id uuid, p_payment_method text, p_client_reference text, p_lines jsonb default null,
  p_amount_paid numeric default null, p_discount numeric default null, p_client_id uuid default null
) returns jsonb
language plpgsql volatile security definer set search_path = '' as $$
declare
  v_uid uuid := interne.appelant();
  v_reference text := btrim(coalesce(p_client_reference, ''));
  v_commande public.resto_orders;
  v_org uuid;
  v_role text;
  v_deja public.pos_sales;
  v_vente public.pos_sales;
  v_session public.cash_register_sessions;
  v_ligne public.resto_order_lines;
  v_choix jsonb;
  v_choisis jsonb := '[]';
  v_vus uuid[] := '{}';
  v_id uuid;
  v_quantite numeric;
  v_montant numeric;
  v_total numeric := 0;
  v_recu numeric;
  v_client uuid;
  v_liste public.menu_price_lists;
  v_table text;
  v_entrepot uuid;
  v_rang integer;
  v_payee uuid;
  v_position integer := 0;
  c jsonb;
  v_effet record;
begin
  select * into v_commande from public.resto_orders where id = p_order_id;
  if not found then raise exception 'Addition introuvable.'; end if;
  v_org := v_commande.organization_id;
  if v_org is not null then
    v_role := interne.role_dans(v_org);
    if v_role is null then raise exception using errcode = '42501', message = 'Vous n''êtes pas membre de cet espace.'; end if;
  elsif v_commande.user_id <> v_uid then
    raise exception using errcode = '42501', message = 'Vous n''êtes pas membre de cet espace.';
  end if;
  if v_reference = '' then raise exception 'Référence de règlement absente.'; end if;
  select * into v_deja from public.pos_sales where client_reference = v_reference;
  if found then
    if not interne.dans_espace(v_deja.organization_id, v_deja.user_id, v_org, v_uid) then
      raise exception 'Cette référence de vente appartient à un autre espace.';
    end if;
    return interne.resultat_reglement(v_deja, v_commande.id, true);
  end if;
  if v_org is not null and v_role not in ('owner', 'admin', 'manager', 'sales', 'cashier') then
    raise exception using errcode = '42501', message = 'Votre rôle ne permet pas de prendre de commande.';
  end if;

  -- The bill's row is the lock: two tills settling it at once take turns.
  select * into v_commande from public.resto_orders where id = p_order_id for update;
  select * into v_deja from public.pos_sales where client_reference = v_reference;
  if found then return interne.resultat_reglement(v_deja, v_commande.id, true); end if;
  if v_commande.status <> 'ouverte' then raise exception 'Cette addition est close.'; end if;
  if p_payment_method is null or p_payment_method not in ('cash', 'mobile_money', 'card', 'credit') then
    raise exception 'Moyen de paiement inconnu.';
  end if;
  select * into v_session from public.cash_register_sessions s
  where interne.dans_espace(s.organization_id, s.user_id, v_org, v_uid) and s.user_id = v_uid and s.status = 'open'
  for update;
  if not found then raise exception 'Aucune caisse ouverte : ouvrez la caisse avant d''encaisser.'; end if;
  if v_commande.warehouse_id is not null and v_session.warehouse_id is not null and v_commande.warehouse_id <> v_session.warehouse_id then
    raise exception 'Cette addition sort d''un autre entrepôt que celui de votre caisse.';
  end if;

  -- The chosen lines and quantities; every payable line when none are given.
  if p_lines is null then
    select coalesce(jsonb_agg(jsonb_build_object('id', l.id, 'quantite', l.quantity) order by l.created_at, l.id), '[]') into v_choisis
    from public.resto_order_lines l
    where l.order_id = v_commande.id and l.paid_sale_id is null and l.status in ('envoyee', 'servie');
    if jsonb_array_length(v_choisis) = 0 then raise exception 'Rien à régler sur cette addition.'; end if;
  else
    if jsonb_typeof(p_lines) <> 'array' or jsonb_array_length(p_lines) = 0 then raise exception 'Choisissez les articles à régler.'; end if;
    for v_choix in select * from jsonb_array_elements(p_lines) loop
      v_id := case when jsonb_typeof(v_choix) = 'object' then (v_choix ->> 'line_id')::uuid end;
      if v_id is null or v_id = any(v_vus) then raise exception 'Un article est choisi deux fois.'; end if;
      v_vus := v_vus || v_id;
      select * into v_ligne from public.resto_order_lines l
      where l.id = v_id and l.order_id = v_commande.id and l.paid_sale_id is null and l.status in ('envoyee', 'servie');
      if not found then raise exception 'Un article choisi n''est plus à régler.'; end if;
      v_quantite := coalesce((v_choix ->> 'quantity')::numeric, v_ligne.quantity);
      if v_quantite <= 0 or v_quantite <> round(v_quantite, 2) then raise exception 'Quantité à régler invalide.'; end if;
      if v_quantite > v_ligne.quantity then raise exception 'Quantité à régler supérieure à la quantité servie.'; end if;
      v_choisis := v_choisis || jsonb_build_object('id', v_id, 'quantite', v_quantite);
    end loop;
  end if;
  if coalesce(p_discount, 0) <> 0 then raise exception 'Pas de remise sur une addition.'; end if;

  if p_client_id is not null then
    select cl.id into v_client from public.clients cl
    where cl.id = p_client_id and interne.dans_espace(cl.organization_id, cl.user_id, v_org, v_uid);
    if not found then raise exception 'Client introuvable.'; end if;
  else
    v_client := v_commande.client_id;
  end if;
  if p_payment_method = 'credit' and v_client is null and coalesce((
      select r.require_client_for_credit from public.pos_settings r
      where interne.dans_espace(r.organization_id, r.user_id, v_org, v_uid) and (v_org is null or r.user_id is null)
      limit 1), true) then
    raise exception 'Une vente à crédit demande un client.';
  end if;

  -- A line settled whole costs its total; a part of it, that quantity at its price.
  for c in select * from jsonb_array_elements(v_choisis) loop
    select * into v_ligne from public.resto_order_lines where id = (c ->> 'id')::uuid;
    v_total := v_total + case when (c ->> 'quantite')::numeric = v_ligne.quantity then v_ligne.total_value
                              else interne.arrondi((c ->> 'quantite')::numeric * v_ligne.unit_price) end;
  end loop;
  v_total := interne.arrondi(v_total);
  v_recu := case p_payment_method when 'cash' then interne.arrondi(coalesce(p_amount_paid, v_total)) when 'credit' then 0 else v_total end;
  if p_payment_method = 'cash' and v_recu < v_total then raise exception 'Montant reçu insuffisant.'; end if;
  if v_commande.price_list_id is not null then
    select * into v_liste from public.menu_price_lists where id = v_commande.price_list_id;
  end if;
  select t.label into v_table from public.resto_tables t where t.id = v_commande.table_id;
  v_entrepot := coalesce(v_commande.warehouse_id, v_session.warehouse_id);

  v_rang := v_session.receipt_seq + 1;
  begin
    insert into public.pos_sales (organization_id, user_id, session_id, warehouse_id, client_id, client_reference, receipt_number,
      status, subtotal, discount, total, payment_method, amount_paid, change_due, customer_name, note, price_list_id, price_list_label)
    values (v_org, v_uid, v_session.id, v_entrepot, v_client, v_reference, v_session.code || '-' || lpad(v_rang::text, 4, '0'),
      'completed', v_total, 0, v_total, p_payment_method, v_recu,
      case when p_payment_method = 'cash' then interne.arrondi(v_recu - v_total) else 0 end,
      v_commande.customer_name, coalesce('Table ' || v_table, 'Sans table') || ' · ' || v_commande.code, v_liste.id, v_liste.name)
    returning * into v_vente;
  exception when unique_violation then
    select * into v_deja from public.pos_sales where client_reference = v_reference;
    if not interne.dans_espace(v_deja.organization_id, v_deja.user_id, v_org, v_uid) then
      raise exception 'Cette référence de vente appartient à un autre espace.';
    end if;
    return interne.resultat_reglement(v_deja, v_commande.id, true);
  end;
  update public.cash_register_sessions set receipt_seq = v_rang, sale_count = sale_count + 1 where id = v_session.id;

  -- The stock rows this bill moves, locked in one order (product id), so two bills settled at once never deadlock.
  perform 1 from public.stocks st
  where st.warehouse_id is not distinct from v_entrepot and st.product_id in (
    select e.product_id from jsonb_array_elements(v_choisis) x
    join public.resto_order_lines l on l.id = (x ->> 'id')::uuid,
    interne.effet_stock(l.product_id, (x ->> 'quantite')::numeric, array(select (o ->> 'option_id')::uuid from jsonb_array_elements(l.options) o)) e)
  order by st.product_id
  for update;

  for c in select * from jsonb_array_elements(v_choisis) loop
    select * into v_ligne from public.resto_order_lines where id = (c ->> 'id')::uuid;
    v_quantite := (c ->> 'quantite')::numeric;
    v_payee := v_ligne.id;
    if v_quantite < v_ligne.quantity then
      v_montant := interne.arrondi(v_quantite * v_ligne.unit_price);
      update public.resto_order_lines
      set quantity = trim_scale(round(quantity - v_quantite, 3)), total_value = interne.arrondi(total_value - v_montant)
      where id = v_ligne.id;
      insert into public.resto_order_lines (organization_id, user_id, order_id, product_id, product_name, line_label, options, unit,
        quantity, unit_price, total_value, status, note, course, zone_id, sent_at, split_from_line_id, created_at)
      values (v_ligne.organization_id, v_ligne.user_id, v_ligne.order_id, v_ligne.product_id, v_ligne.product_name, v_ligne.line_label,
        v_ligne.options, v_ligne.unit, v_quantite, v_ligne.unit_price, v_montant, v_ligne.status, v_ligne.note, v_ligne.course,
        v_ligne.zone_id, v_ligne.sent_at, v_ligne.id, v_ligne.created_at)
      returning id into v_payee;
      v_ligne.total_value := v_montant;
    end if;
    update public.resto_order_lines set paid_sale_id = v_vente.id where id = v_payee;
    insert into public.pos_sale_items (organization_id, user_id, sale_id, product_id, product_name, line_label, unit, quantity, unit_price,
      total_value, option_ids, note, position)
    values (v_org, v_uid, v_vente.id, v_ligne.product_id, v_ligne.product_name, coalesce(v_ligne.line_label, v_ligne.product_name),
      v_ligne.unit, v_quantite, v_ligne.unit_price, v_ligne.total_value,
      coalesce((select jsonb_agg(o -> 'option_id') from jsonb_array_elements(v_ligne.options) o), '[]'), v_ligne.note, v_position);
    v_position := v_position + 1;
    for v_effet in select * from interne.effet_stock(v_ligne.product_id, v_quantite,
        array(select (o ->> 'option_id')::uuid from jsonb_array_elements(v_ligne.options) o)) loop
      perform interne.mouvement_stock(v_org, v_uid, v_effet.product_id, v_entrepot, -v_effet.quantite, 'sale', v_vente.id);
    end loop;
  end loop;

  -- Nothing left to settle and nothing waiting to be sent: the bill is closed.
  if not exists (select 1 from public.resto_order_lines l
                 where l.order_id = v_commande.id and l.status in ('saisie', 'envoyee', 'servie') and l.paid_sale_id is null) then
    update public.resto_orders set status = 'reglee', closed_at = interne.maintenant() where id = v_commande.id;
  end if;
  return interne.resultat_reglement(v_vente, v_commande.id, false);
end
$$;

revoke execute on function public.settle_resto_order(uuid, text, text, jsonb, numeric, numeric, uuid) from public, anon;
grant execute on function public.settle_resto_order(uuid, text, text, jsonb, numeric, numeric, uuid) to authenticated, service_role;
revoke execute on all functions in schema interne from public;
