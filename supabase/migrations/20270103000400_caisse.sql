-- The till's money: cash sessions, counter sales (idempotent on the till's reference, numbered
-- without gaps within the session), cancellations, the Z report and the closing, client
-- payments. These functions write rows the caller may not write directly (a session's counter,
-- another cashier's stock movements), so they run as their owner with an empty search_path and
-- check the caller's rights themselves.

create function public.open_cash_session(p_opening_float numeric, p_org uuid default null, p_warehouse_id uuid default null)
returns void
language plpgsql volatile security definer set search_path = '' as $$
declare
  v_uid uuid := interne.appelant();
  v_rang integer;
begin
  perform interne.role_espace(p_org);
  if p_opening_float is null or p_opening_float < 0 then
    raise exception 'Le fond de caisse ne peut pas être négatif.';
  end if;
  -- One workspace's sessions are numbered one after the other.
  perform pg_advisory_xact_lock(hashtextextended('sessions:' || coalesce(p_org, v_uid)::text, 0));
  if exists (select 1 from public.cash_register_sessions s
             where interne.dans_espace(s.organization_id, s.user_id, p_org, v_uid) and s.user_id = v_uid and s.status = 'open') then
    raise exception 'Une caisse est déjà ouverte pour vous dans cet espace.';
  end if;
  select count(*) + 1 into v_rang from public.cash_register_sessions s
  where interne.dans_espace(s.organization_id, s.user_id, p_org, v_uid);
  insert into public.cash_register_sessions (organization_id, user_id, warehouse_id, code, status, opening_float)
  values (p_org, v_uid, coalesce(p_warehouse_id, interne.entrepot_par_defaut(p_org)), 'C' || lpad(v_rang::text, 4, '0'), 'open',
          interne.arrondi(p_opening_float));
end
$$;

-- A sale's line once checked.
create type interne.ligne_vente as (
  rang integer, produit uuid, quantite numeric, prix numeric, conditionnement uuid, contenu numeric, options uuid[], note text
);

-- A recorded sale as the till reads it.
create function interne.resultat_vente(v public.pos_sales, p_rejoue boolean) returns jsonb
language sql stable set search_path = '' as $$
  select jsonb_build_object('sale_id', v.id, 'receipt_number', v.receipt_number, 'total', trim_scale(v.total),
    'change_due', trim_scale(v.change_due), 'rejoue', p_rejoue)
$$;

create function public.record_pos_sale_offline(
  p_client_reference text, p_lines jsonb, p_payment_method text,
  p_sold_at timestamptz default null, p_org uuid default null, p_amount_paid numeric default null,
  p_discount numeric default null, p_client_id uuid default null, p_customer_name text default null,
  p_note text default null, p_context jsonb default null
) returns jsonb
language plpgsql volatile security definer set search_path = '' as $$
declare
  v_uid uuid := interne.appelant();
  v_reference text := btrim(coalesce(p_client_reference, ''));
  v_deja public.pos_sales;
  v_vente public.pos_sales;
  v_session public.cash_register_sessions;
  v_ligne jsonb;
  v_produit public.products;
  v_conditionnement public.product_packagings;
  v_options uuid[];
  v_option uuid;
  v_quantite numeric;
  v_prix numeric;
  v_sous_total numeric := 0;
  v_remise numeric;
  v_total numeric;
  v_recu numeric;
  v_besoin record;
  v_dispo numeric;
  v_negatif boolean;
  v_client uuid;
  v_liste public.menu_price_lists;
  v_rang integer;
  v_position integer;
  v_libelle text;
  v_effet record;
  v_lignes interne.ligne_vente[] := '{}';
  l interne.ligne_vente;
begin
  perform interne.role_espace(p_org);
  if v_reference = '' then raise exception 'Référence de vente absente.'; end if;

  select * into v_deja from public.pos_sales where client_reference = v_reference;
  if found then
    if not interne.dans_espace(v_deja.organization_id, v_deja.user_id, p_org, v_uid) then
      raise exception 'Cette référence de vente appartient à un autre espace.';
    end if;
    return interne.resultat_vente(v_deja, true);
  end if;

  if p_payment_method is null or p_payment_method not in ('cash', 'mobile_money', 'card', 'credit') then
    raise exception 'Moyen de paiement inconnu.';
  end if;
  -- The session's row is the lock that numbers its receipts one after the other.
  select * into v_session from public.cash_register_sessions s
  where interne.dans_espace(s.organization_id, s.user_id, p_org, v_uid) and s.user_id = v_uid and s.status = 'open'
  for update;
  if not found then raise exception 'Aucune caisse ouverte : ouvrez la caisse avant d''encaisser.'; end if;
  -- The same sale sent twice at once: the second waited for the first on the session's row.
  select * into v_deja from public.pos_sales where client_reference = v_reference;
  if found then return interne.resultat_vente(v_deja, true); end if;

  if p_lines is null or jsonb_typeof(p_lines) <> 'array' or jsonb_array_length(p_lines) = 0 then
    raise exception 'La vente ne contient aucune ligne.';
  end if;
  for v_ligne, v_position in select e.value, e.ordinality::integer - 1 from jsonb_array_elements(p_lines) with ordinality e loop
    if jsonb_typeof(v_ligne) <> 'object' then raise exception 'Ligne de vente invalide.'; end if;
    select * into v_produit from public.products p
    where p.id = (v_ligne ->> 'product_id')::uuid and interne.dans_espace(p.organization_id, p.user_id, p_org, v_uid);
    if not found then raise exception 'Article introuvable dans cet espace.'; end if;
    v_quantite := (v_ligne ->> 'quantity')::numeric;
    v_prix := (v_ligne ->> 'unit_price')::numeric;
    if v_quantite is null or v_quantite <= 0 then raise exception 'La quantité doit être positive.'; end if;
    if v_prix is null or v_prix < 0 then raise exception 'Le prix ne peut pas être négatif.'; end if;
    v_conditionnement := null;
    if v_ligne ? 'packaging_id' and jsonb_typeof(v_ligne -> 'packaging_id') <> 'null' then
      select * into v_conditionnement from public.product_packagings k
      where k.id = (v_ligne ->> 'packaging_id')::uuid and k.product_id = v_produit.id;
      if not found then raise exception 'Conditionnement introuvable pour cet article.'; end if;
    end if;
    v_options := '{}';
    if jsonb_typeof(v_ligne -> 'option_ids') = 'array' then
      for v_option in select (x #>> '{}')::uuid from jsonb_array_elements(v_ligne -> 'option_ids') x loop
        if not exists (select 1 from public.menu_options o join public.menu_option_groups g on g.id = o.group_id
                       where o.id = v_option and g.product_id = v_produit.id) then
          raise exception 'Option introuvable pour cet article.';
        end if;
        v_options := v_options || v_option;
      end loop;
    end if;
    v_lignes := v_lignes || row(v_position, v_produit.id, v_quantite, v_prix, v_conditionnement.id,
      coalesce(v_conditionnement.content_quantity, 1), v_options, nullif(btrim(v_ligne ->> 'note'), ''))::interne.ligne_vente;
    v_sous_total := v_sous_total + v_quantite * v_prix;
  end loop;

  -- Stock rows are locked in one order (product id), so concurrent sales never deadlock.
  select coalesce(bool_or(s.allow_negative_stock), false) into v_negatif from public.inventory_settings s
  where interne.dans_espace(s.organization_id, s.user_id, p_org, v_uid) and (p_org is null or s.user_id is null);
  for v_besoin in
    select e.product_id, sum(e.quantite) as quantite
    from unnest(v_lignes) x, interne.effet_stock(x.produit, x.quantite * x.contenu, x.options) e
    group by e.product_id order by e.product_id
  loop
    select st.current_quantity into v_dispo from public.stocks st
    where st.product_id = v_besoin.product_id and st.warehouse_id is not distinct from v_session.warehouse_id
    for update;
    if not v_negatif and round(v_besoin.quantite, 2) > coalesce(v_dispo, 0) then
      select * into v_produit from public.products where id = v_besoin.product_id;
      raise exception '%', replace(format('Stock insuffisant pour « %s » : %s %s disponible(s).',
        v_produit.name, trim_scale(coalesce(v_dispo, 0)), coalesce(v_produit.unit, '')), '  ', ' ');
    end if;
  end loop;

  if p_client_id is not null then
    select c.id into v_client from public.clients c
    where c.id = p_client_id and interne.dans_espace(c.organization_id, c.user_id, p_org, v_uid);
    if not found then raise exception 'Client introuvable.'; end if;
  end if;
  if p_payment_method = 'credit' and v_client is null and coalesce((
      select r.require_client_for_credit from public.pos_settings r
      where interne.dans_espace(r.organization_id, r.user_id, p_org, v_uid) and (p_org is null or r.user_id is null)
      limit 1), true) then
    raise exception 'Une vente à crédit demande un client.';
  end if;

  v_sous_total := interne.arrondi(v_sous_total);
  v_remise := interne.arrondi(coalesce(p_discount, 0));
  if v_remise < 0 or v_remise > v_sous_total then raise exception 'Remise invalide.'; end if;
  v_total := interne.arrondi(v_sous_total - v_remise);
  v_recu := case p_payment_method when 'cash' then interne.arrondi(coalesce(p_amount_paid, 0)) when 'credit' then 0 else v_total end;
  if p_payment_method = 'cash' and v_recu < v_total then raise exception 'Montant reçu insuffisant.'; end if;
  if p_context ? 'price_list_id' and jsonb_typeof(p_context -> 'price_list_id') <> 'null' then
    select * into v_liste from public.menu_price_lists m
    where m.id = (p_context ->> 'price_list_id')::uuid and interne.dans_espace(m.organization_id, m.user_id, p_org, v_uid);
  end if;

  v_rang := v_session.receipt_seq + 1;
  begin
    insert into public.pos_sales (organization_id, user_id, session_id, warehouse_id, client_id, client_reference, receipt_number,
      status, subtotal, discount, total, payment_method, amount_paid, change_due, customer_name, note, sold_at, price_list_id, price_list_label)
    values (p_org, v_uid, v_session.id, v_session.warehouse_id, v_client, v_reference,
      -- The till prints the ticket prefix itself before the number.
      v_session.code || '-' || lpad(v_rang::text, 4, '0'),
      'completed', v_sous_total, v_remise, v_total, p_payment_method, v_recu,
      case when p_payment_method = 'cash' then interne.arrondi(v_recu - v_total) else 0 end,
      nullif(btrim(p_customer_name), ''), nullif(btrim(p_note), ''), coalesce(p_sold_at, interne.maintenant()), v_liste.id, v_liste.name)
    returning * into v_vente;
  exception when unique_violation then
    -- The reference reached the service at the same moment through another session.
    select * into v_deja from public.pos_sales where client_reference = v_reference;
    if not interne.dans_espace(v_deja.organization_id, v_deja.user_id, p_org, v_uid) then
      raise exception 'Cette référence de vente appartient à un autre espace.';
    end if;
    return interne.resultat_vente(v_deja, true);
  end;
  update public.cash_register_sessions set receipt_seq = v_rang, sale_count = sale_count + 1 where id = v_session.id;

  foreach l in array v_lignes loop
    select * into v_produit from public.products where id = l.produit;
    v_conditionnement := null;
    if l.conditionnement is not null then
      select * into v_conditionnement from public.product_packagings where id = l.conditionnement;
    end if;
    select concat_ws(' · ', v_produit.name, v_conditionnement.label,
      (select string_agg(o.name, ' · ' order by c.rang) from unnest(l.options) with ordinality c(id, rang) join public.menu_options o on o.id = c.id))
      into v_libelle;
    insert into public.pos_sale_items (organization_id, user_id, sale_id, product_id, product_name, line_label, unit, quantity, unit_price,
      total_value, packaging_id, packaging_label, packaging_content, packaging_count, packaging_unit_price, option_ids, note, position)
    values (p_org, v_uid, v_vente.id, v_produit.id, v_produit.name, v_libelle, v_produit.unit, l.quantite, l.prix,
      interne.arrondi(l.quantite * l.prix), v_conditionnement.id, v_conditionnement.label, v_conditionnement.content_quantity,
      case when v_conditionnement.id is not null then l.quantite end, case when v_conditionnement.id is not null then l.prix end,
      to_jsonb(l.options), l.note, l.rang);
    for v_effet in select * from interne.effet_stock(l.produit, l.quantite * l.contenu, l.options) loop
      perform interne.mouvement_stock(p_org, v_uid, v_effet.product_id, v_session.warehouse_id, -v_effet.quantite, 'sale', v_vente.id);
    end loop;
  end loop;
  return interne.resultat_vente(v_vente, false);
end
$$;

create function public.void_pos_sale(p_sale_id uuid, p_reason text default null) returns void
language plpgsql volatile security definer set search_path = '' as $$
declare
  v_uid uuid := interne.appelant();
  v_vente public.pos_sales;
  v_role text;
  m record;
begin
  select * into v_vente from public.pos_sales v where v.id = p_sale_id
    and case when v.organization_id is not null then interne.est_membre(v.organization_id) else v.user_id = v_uid end
  for update;
  if not found then raise exception 'Vente introuvable.'; end if;
  v_role := interne.role_espace(v_vente.organization_id);
  if v_role = 'cashier' and coalesce((select r.cashier_can_void from public.pos_settings r
      where r.organization_id = v_vente.organization_id and r.user_id is null limit 1), false) is not true then
    raise exception using errcode = '42501', message = 'Vous n''avez pas le droit d''annuler un ticket.';
  end if;
  if v_vente.status <> 'completed' then raise exception 'Cette vente est déjà annulée.'; end if;
  update public.pos_sales set status = 'voided', voided_at = interne.maintenant(), voided_by = v_uid, void_reason = nullif(btrim(p_reason), '')
  where id = v_vente.id;
  for m in select * from public.stock_movements where reference_id = v_vente.id and kind = 'sale' order by product_id loop
    perform interne.mouvement_stock(v_vente.organization_id, v_vente.user_id, m.product_id, m.warehouse_id, -m.quantity, 'void', v_vente.id);
  end loop;
end
$$;

-- A session the caller may see (its workspace's members, or its user in the personal space).
create function interne.session_visible(p_session_id uuid) returns public.cash_register_sessions
language plpgsql stable set search_path = '' as $$
declare
  v_session public.cash_register_sessions;
begin
  select * into v_session from public.cash_register_sessions s where s.id = p_session_id
    and case when s.organization_id is not null then interne.est_membre(s.organization_id) else s.user_id = (select auth.uid()) end;
  if not found then raise exception 'Caisse introuvable.'; end if;
  return v_session;
end
$$;

-- The Z report: the session's sales by payment method; the drawer expects the float, the cash
-- sales and the cash received on client accounts at this till.
create function interne.rapport_session(p_session public.cash_register_sessions, p_compte numeric) returns jsonb
language sql stable set search_path = '' as $$
  with ventes as (
    select v.payment_method, v.total, v.status from public.pos_sales v where v.session_id = p_session.id
  ), moyens as (
    select m.moyen, interne.arrondi(coalesce(sum(v.total), 0)) as montant
    from unnest(array['cash', 'mobile_money', 'card', 'credit']) m(moyen)
    left join ventes v on v.payment_method = m.moyen and v.status = 'completed'
    group by m.moyen
  ), chiffres as (
    select
      (select montant from moyens where moyen = 'cash') as especes,
      interne.arrondi(p_session.opening_float + (select montant from moyens where moyen = 'cash')
        + coalesce((select sum(r.amount) from public.client_payments r
                    where r.session_id = p_session.id and r.method = 'cash' and r.cancelled_at is null), 0)) as attendu
  )
  select jsonb_build_object(
    'opening_float', trim_scale(p_session.opening_float),
    'cash_sales', c.especes,
    'expected_cash', c.attendu,
    'counted_cash', trim_scale(p_compte),
    'variance', interne.arrondi(p_compte - c.attendu),
    'sales_total', (select interne.arrondi(coalesce(sum(total), 0)) from ventes where status = 'completed'),
    'sales_count', (select count(*) from ventes where status = 'completed'),
    'voided_count', (select count(*) from ventes where status = 'voided'),
    'voided_total', (select interne.arrondi(coalesce(sum(total), 0)) from ventes where status = 'voided'),
    'by_payment_method', (select jsonb_object_agg(moyen, montant) from moyens))
  from chiffres c
$$;

create function public.cash_session_report(p_session_id uuid) returns jsonb
language plpgsql stable security definer set search_path = '' as $$
declare
  v_session public.cash_register_sessions;
begin
  perform interne.appelant();
  v_session := interne.session_visible(p_session_id);
  return interne.rapport_session(v_session, v_session.closing_counted);
end
$$;

create function public.close_cash_session(p_session_id uuid, p_counted numeric default null, p_note text default null) returns void
language plpgsql volatile security definer set search_path = '' as $$
declare
  v_uid uuid := interne.appelant();
  v_session public.cash_register_sessions;
  v_compte numeric := interne.arrondi(p_counted);
  v_totaux jsonb;
begin
  v_session := interne.session_visible(p_session_id);
  select * into v_session from public.cash_register_sessions where id = v_session.id for update;
  if v_session.user_id <> v_uid and coalesce(interne.role_dans(v_session.organization_id), '') not in ('owner', 'admin', 'manager') then
    raise exception using errcode = '42501', message = 'Seul le caissier de cette caisse ou un responsable peut la clôturer.';
  end if;
  if v_session.status <> 'open' then raise exception 'Cette caisse est déjà clôturée.'; end if;
  if v_compte < 0 then raise exception 'Le montant compté ne peut pas être négatif.'; end if;
  v_totaux := interne.rapport_session(v_session, v_compte);
  update public.cash_register_sessions
  set status = 'closed', closed_at = interne.maintenant(), closing_counted = v_compte, expected_cash = (v_totaux ->> 'expected_cash')::numeric,
      variance = (v_totaux ->> 'variance')::numeric, totals = v_totaux, note = nullif(btrim(p_note), '')
  where id = v_session.id;
end
$$;

create function public.record_client_payment(
  p_client_id uuid, p_amount numeric, p_method text, p_note text default null, p_org uuid default null
) returns void
language plpgsql volatile security definer set search_path = '' as $$
declare
  v_uid uuid := interne.appelant();
  v_montant numeric := interne.arrondi(p_amount);
  v_session uuid;
begin
  perform interne.role_espace(p_org);
  if not exists (select 1 from public.clients c where c.id = p_client_id and interne.dans_espace(c.organization_id, c.user_id, p_org, v_uid)) then
    raise exception 'Client introuvable.';
  end if;
  if v_montant is null or v_montant <= 0 then raise exception 'Le montant doit être positif.'; end if;
  if p_method is null or p_method not in ('cash', 'mobile_money', 'card', 'transfer') then raise exception 'Moyen de paiement inconnu.'; end if;
  -- Cash taken at a till goes into that till's drawer: its session counts it in the expected cash.
  if p_method = 'cash' then
    select s.id into v_session from public.cash_register_sessions s
    where interne.dans_espace(s.organization_id, s.user_id, p_org, v_uid) and s.user_id = v_uid and s.status = 'open';
  end if;
  insert into public.client_payments (organization_id, user_id, client_id, amount, method, note, session_id, created_by)
  values (p_org, v_uid, p_client_id, v_montant, p_method, nullif(btrim(p_note), ''), v_session, v_uid);
end
$$;

create function public.cancel_client_payment(p_payment_id uuid, p_reason text default null) returns void
language plpgsql volatile security definer set search_path = '' as $$
declare
  v_uid uuid := interne.appelant();
  v_reglement public.client_payments;
  v_role text;
begin
  select * into v_reglement from public.client_payments r where r.id = p_payment_id
    and case when r.organization_id is not null then interne.est_membre(r.organization_id) else r.user_id = v_uid end
  for update;
  if not found then raise exception 'Règlement introuvable.'; end if;
  v_role := interne.role_espace(v_reglement.organization_id);
  if v_reglement.organization_id is not null and coalesce(v_role, '') not in ('owner', 'admin', 'manager', 'sales') then
    raise exception using errcode = '42501', message = 'Vous n''avez pas le droit d''annuler un règlement.';
  end if;
  if v_reglement.cancelled_at is not null then raise exception 'Ce règlement est déjà annulé.'; end if;
  update public.client_payments set cancelled_at = interne.maintenant(), cancelled_by = v_uid, cancel_reason = nullif(btrim(p_reason), '')
  where id = v_reglement.id;
end
$$;

-- Only signed-in users call these; each checks the caller's workspace and role itself.
revoke execute on function
  public.open_cash_session(numeric, uuid, uuid),
  public.record_pos_sale_offline(text, jsonb, text, timestamptz, uuid, numeric, numeric, uuid, text, text, jsonb),
  public.void_pos_sale(uuid, text),
  public.cash_session_report(uuid),
  public.close_cash_session(uuid, numeric, text),
  public.record_client_payment(uuid, numeric, text, text, uuid),
  public.cancel_client_payment(uuid, text)
from public, anon;
grant execute on function
  public.open_cash_session(numeric, uuid, uuid),
  public.record_pos_sale_offline(text, jsonb, text, timestamptz, uuid, numeric, numeric, uuid, text, text, jsonb),
  public.void_pos_sale(uuid, text),
  public.cash_session_report(uuid),
  public.close_cash_session(uuid, numeric, text),
  public.record_client_payment(uuid, numeric, text, text, uuid),
  public.cancel_client_payment(uuid, text)
to authenticated, service_role;
revoke execute on all functions in schema interne from public;
