-- What managers read and what the first opening writes: the control of a period (cancellations,
-- discounts, per-person takings), the team comparison, the sales per product and day that the
-- stock-out forecast works from, and the end of the first-opening wizard.

create function interne.fuseau_espace(p_org uuid, p_uid uuid) returns text
language sql stable set search_path = '' as $$
  select coalesce(
    (select z.name from public.workspace_settings w join pg_catalog.pg_timezone_names z on z.name = w.timezone
     where interne.dans_espace(w.organization_id, w.user_id, p_org, p_uid) and (p_org is null or w.user_id is null) limit 1),
    'Africa/Libreville')
$$;

create function public.pos_control_journal(p_from date, p_to date, p_org uuid default null, p_limit integer default null) returns jsonb
language plpgsql stable security definer set search_path = '' as $$
declare
  v_uid uuid := interne.appelant();
  v_role text := interne.role_espace(p_org);
  v_fuseau text := interne.fuseau_espace(p_org, v_uid);
  v_limite integer := case when p_limit > 0 then p_limit else 50 end;
begin
  if p_org is not null and coalesce(v_role, '') not in ('owner', 'admin', 'manager') then
    raise exception using errcode = '42501', message = 'Le contrôle de caisse est réservé aux responsables de l''espace.';
  end if;
  return (
    with ventes as (
      select v.*, coalesce(nullif(pv.full_name, ''), 'Membre sans nom') as vendu_par, coalesce(nullif(pa.full_name, ''), 'Membre sans nom') as annule_par,
        (select s.code from public.cash_register_sessions s where s.id = v.session_id) as session_code
      from public.pos_sales v left join public.profiles pv on pv.id = v.user_id left join public.profiles pa on pa.id = v.voided_by
      where interne.dans_espace(v.organization_id, v.user_id, p_org, v_uid)
    ), annulees as (
      select * from ventes where status = 'voided' and (voided_at at time zone v_fuseau)::date between p_from and p_to
    ), remisees as (
      select * from ventes where discount > 0 and (sold_at at time zone v_fuseau)::date between p_from and p_to
    ), encaissees as (
      select * from ventes where status = 'completed' and (sold_at at time zone v_fuseau)::date between p_from and p_to
    )
    select jsonb_build_object(
      'totaux', jsonb_build_object(
        'annulationsNombre', (select count(*) from annulees),
        'annulationsMontant', (select interne.arrondi(coalesce(sum(total), 0)) from annulees),
        'remisesNombre', (select count(*) from remisees),
        'remisesMontant', (select interne.arrondi(coalesce(sum(discount), 0)) from remisees),
        'remisesTauxMoyen', (select case when sum(subtotal) > 0 then trim_scale(round(sum(discount) / sum(subtotal) * 100, 1)) else 0 end from remisees),
        'cassesNombre', 0, 'cassesCout', 0, 'cassesCoutIncomplet', false),
      'annulations', coalesce((select jsonb_agg(jsonb_build_object('receiptNumber', a.receipt_number, 'soldAt', a.sold_at, 'voidedAt', a.voided_at,
          'voidReason', a.void_reason, 'total', trim_scale(a.total), 'sessionCode', a.session_code, 'venduPar', a.vendu_par, 'annulePar', a.annule_par)
          order by a.voided_at desc)
        from (select * from annulees order by voided_at desc limit v_limite) a), '[]'),
      'remises', coalesce((select jsonb_agg(jsonb_build_object('receiptNumber', r.receipt_number, 'soldAt', r.sold_at, 'subtotal', trim_scale(r.subtotal),
          'discount', trim_scale(r.discount), 'total', trim_scale(r.total),
          'taux', case when r.subtotal > 0 then trim_scale(round(r.discount / r.subtotal * 100, 1)) else 0 end,
          'status', r.status, 'sessionCode', r.session_code, 'venduPar', r.vendu_par) order by r.sold_at desc)
        from (select * from remisees order by sold_at desc limit v_limite) r), '[]'),
      'casses', '[]'::jsonb,
      'staff', coalesce((select jsonb_agg(jsonb_build_object('userId', p.user_id, 'nom', p.nom, 'chiffre', p.chiffre, 'nombreVentes', p.nombre)
          order by p.chiffre desc, p.user_id)
        from (select user_id, min(vendu_par) as nom, interne.arrondi(sum(total)) as chiffre, count(*) as nombre from encaissees group by user_id) p), '[]')));
end
$$;

create function public.pos_staff_comparison(p_org uuid, p_start date, p_end date) returns jsonb
language plpgsql stable security definer set search_path = '' as $$
declare
  v_role text := interne.role_espace(p_org);
begin
  if p_org is null then raise exception 'Le comparatif n''existe qu''en organisation.'; end if;
  if coalesce(v_role, '') not in ('owner', 'admin', 'manager') then
    raise exception using errcode = '42501', message = 'Le comparatif est réservé aux responsables de l''espace.';
  end if;
  return coalesce((
    with ventes as (
      select v.user_id, v.status, v.total from public.pos_sales v
      where v.organization_id = p_org and (v.sold_at at time zone 'UTC')::date >= p_start and (v.sold_at at time zone 'UTC')::date < p_end
    ), sessions as (
      select s.user_id, s.variance from public.cash_register_sessions s
      where s.organization_id = p_org and s.status = 'closed'
        and (s.closed_at at time zone 'UTC')::date >= p_start and (s.closed_at at time zone 'UTC')::date < p_end
    ), personnes as (select user_id from ventes union select user_id from sessions)
    select jsonb_agg(jsonb_build_object(
      'user_id', p.user_id, 'full_name', (select nullif(f.full_name, '') from public.profiles f where f.id = p.user_id),
      'revenue', v.revenue, 'sale_count', v.sale_count,
      'average_basket', case when v.sale_count > 0 then interne.arrondi(v.revenue / v.sale_count) else 0 end,
      'voided_count', v.voided_count, 'voided_amount', v.voided_amount,
      'closed_session_count', s.nombre, 'average_variance', s.moyenne) order by p.user_id)
    from personnes p
    cross join lateral (select interne.arrondi(coalesce(sum(total) filter (where status = 'completed'), 0)) as revenue,
        count(*) filter (where status = 'completed') as sale_count, count(*) filter (where status <> 'completed') as voided_count,
        interne.arrondi(coalesce(sum(total) filter (where status <> 'completed'), 0)) as voided_amount
      from ventes x where x.user_id = p.user_id) v
    cross join lateral (select count(*) as nombre, interne.arrondi(avg(variance)) as moyenne from sessions x where x.user_id = p.user_id) s), '[]');
end
$$;

-- Row security decides what it reads: the caller's own workspace.
create function public.stock_activity_summary(p_org uuid default null, p_warehouse uuid default null, p_timezone text default null,
  p_window_days integer default null) returns jsonb
language plpgsql stable security invoker set search_path = '' as $$
declare
  v_uid uuid := interne.appelant();
  v_fuseau text;
  v_fenetre integer := least(greatest(coalesce(p_window_days, 30), 1), 365);
  v_aujourdhui date;
begin
  perform interne.role_espace(p_org);
  v_fuseau := coalesce((select z.name from pg_catalog.pg_timezone_names z where z.name = p_timezone), interne.fuseau_espace(p_org, v_uid));
  v_aujourdhui := (interne.maintenant() at time zone v_fuseau)::date;
  return coalesce((
    with mouvements as (
      select m.product_id, m.kind, m.quantity, (m.created_at at time zone v_fuseau)::date as jour
      from public.stock_movements m
      where interne.dans_espace(m.organization_id, m.user_id, p_org, v_uid) and m.kind in ('sale', 'void')
        and (p_warehouse is null or m.warehouse_id = p_warehouse)
    ), produits as (
      select product_id, max(jour) filter (where kind = 'sale') as derniere from mouvements group by product_id
    )
    select jsonb_agg(jsonb_build_object('productId', p.product_id, 'derniere', p.derniere,
      'recentes', coalesce((select jsonb_agg(jsonb_build_object('date', j.jour, 'quantite', trim_scale(round(j.quantite, 3))) order by j.jour)
        from (select m.jour, -sum(m.quantity) as quantite from mouvements m
              where m.product_id = p.product_id and m.jour between v_aujourdhui - (v_fenetre - 1) and v_aujourdhui group by m.jour) j), '[]'))
      order by p.product_id)
    from produits p where p.derniere is not null), '[]');
end
$$;

create function public.complete_onboarding(
  p_org uuid default null, p_business_name text default null, p_industry text default null, p_main_product_type text default null,
  p_activity_type text default null, p_modules jsonb default null, p_receipt_header text default null, p_equipe jsonb default null,
  p_suivi_lots boolean default null, p_accueil jsonb default null
) returns void
language plpgsql volatile security definer set search_path = '' as $$
declare
  v_uid uuid := interne.appelant();
  v_role text := interne.role_espace(p_org);
  v_nom text := nullif(btrim(p_business_name), '');
  v_entete text := nullif(btrim(p_receipt_header), '');
  v_reglages uuid;
begin
  if p_org is not null and coalesce(v_role, '') not in ('owner', 'admin') then
    raise exception using errcode = '42501', message = 'Seul un responsable de l''organisation peut terminer sa mise en route.';
  end if;
  if p_org is null and v_nom is null then raise exception 'Indiquez le nom de votre commerce.'; end if;
  insert into public.business_profiles (user_id, business_name, industry, main_product_type, activity_type)
  values (v_uid, v_nom, nullif(btrim(p_industry), ''), nullif(btrim(p_main_product_type), ''), nullif(btrim(p_activity_type), ''))
  on conflict (user_id) do update set business_name = coalesce(excluded.business_name, public.business_profiles.business_name),
    industry = excluded.industry, main_product_type = excluded.main_product_type, activity_type = excluded.activity_type;
  select w.id into v_reglages from public.workspace_settings w
  where interne.dans_espace(w.organization_id, w.user_id, p_org, v_uid) and (p_org is null or w.user_id is null) limit 1;
  if v_reglages is null then
    insert into public.workspace_settings (organization_id, user_id) values (p_org, case when p_org is null then v_uid end) returning id into v_reglages;
  end if;
  update public.workspace_settings set custom_settings = coalesce(custom_settings, '{}'::jsonb)
    || case when jsonb_typeof(p_modules) = 'object' then jsonb_build_object('modules', p_modules) else '{}' end
    || case when jsonb_typeof(p_accueil) = 'object' then jsonb_build_object('accueil', p_accueil) else '{}' end
    || case when p_equipe is not null then jsonb_build_object('equipe', p_equipe) else '{}' end
    || case when p_suivi_lots is not null then jsonb_build_object('suivi_lots', p_suivi_lots) else '{}' end
    || jsonb_build_object('onboarding_completed_at', interne.maintenant()), updated_at = interne.maintenant()
  where id = v_reglages;
  if v_entete is not null then
    update public.pos_settings r set receipt_header = v_entete
    where interne.dans_espace(r.organization_id, r.user_id, p_org, v_uid) and (p_org is null or r.user_id is null);
    if not found then
      insert into public.pos_settings (organization_id, user_id, receipt_header) values (p_org, case when p_org is null then v_uid end, v_entete);
    end if;
  end if;
end
$$;

revoke execute on function
  public.pos_control_journal(date, date, uuid, integer), public.pos_staff_comparison(uuid, date, date),
  public.stock_activity_summary(uuid, uuid, text, integer),
  public.complete_onboarding(uuid, text, text, text, text, jsonb, text, jsonb, boolean, jsonb)
from public, anon;
grant execute on function
  public.pos_control_journal(date, date, uuid, integer), public.pos_staff_comparison(uuid, date, date),
  public.stock_activity_summary(uuid, uuid, text, integer),
  public.complete_onboarding(uuid, text, text, text, text, jsonb, text, jsonb, boolean, jsonb)
to authenticated, service_role;
revoke execute on all functions in schema interne from public;
grant execute on all functions in schema interne to authenticated, service_role;
