-- What managers read: the control of a day (a discount, a cancellation, per-person takings), the
-- team comparison, the sales per product and day; and the end of the first opening.
set search_path = tests, public;
begin;
select plan(9);

\set org '''00000002-0000-4000-8000-000000000001'''
\set regab '''00000005-0000-4000-8000-000000000001'''
\set gerant '''00000001-0000-4000-8000-000000000002'''

-- Paul sells twice (one with a discount of 10 %) and cancels a third sale.
select tests.en_tant_que(:gerant);
select public.open_cash_session(0, :org);
select public.record_pos_sale_offline('p-' || k, jsonb_build_array(jsonb_build_object('product_id', :regab, 'quantity', 5, 'unit_price', 800)),
  'card', p_org => :org, p_discount => case when k = 1 then 400 else 0 end)
from generate_series(1, 3) k;
select public.void_pos_sale((select id from pos_sales where client_reference = 'p-3'), 'Erreur');
create temporary table jour as select (now() at time zone 'Africa/Libreville')::date as j;
grant select on jour to public;

select is(public.pos_control_journal((select j from jour), (select j from jour), :org) -> 'totaux',
  '{"annulationsNombre": 1, "annulationsMontant": 4000, "remisesNombre": 1, "remisesMontant": 400, "remisesTauxMoyen": 10,
    "cassesNombre": 0, "cassesCout": 0, "cassesCoutIncomplet": false}'::jsonb, 'le contrôle du jour : une annulation, une remise');
select is((select e from jsonb_array_elements(public.pos_control_journal((select j from jour), (select j from jour), :org) -> 'staff') e where e ->> 'userId' = :gerant),
  jsonb_build_object('userId', :gerant, 'nom', 'Paul Mba', 'chiffre', 7600, 'nombreVentes', 2), 'le chiffre par personne');
select is((select e - 'user_id' - 'full_name' from jsonb_array_elements(public.pos_staff_comparison(:org, (now() at time zone 'UTC')::date,
    (now() at time zone 'UTC')::date + 1)) e where e ->> 'user_id' = :gerant),
  '{"revenue": 7600, "sale_count": 2, "average_basket": 3800, "voided_count": 1, "voided_amount": 4000, "closed_session_count": 0,
    "average_variance": null}'::jsonb, 'le comparatif de l''équipe');
select is((select r from jsonb_array_elements(public.stock_activity_summary(:org, p_window_days => 7)) e, jsonb_array_elements(e -> 'recentes') r
           where e ->> 'productId' = :regab and r ->> 'date' = (select j from jour)::text),
  jsonb_build_object('date', (select j from jour), 'quantite', 10), 'les ventes du jour, l''annulée rendue');

select tests.en_tant_que('00000001-0000-4000-8000-000000000003');
select throws_ok(format($$select public.pos_control_journal(current_date, current_date, %L)$$, :org), '42501', null,
  'une caissière ne lit pas le contrôle');
select throws_ok(format($$select public.complete_onboarding(%L)$$, :org), '42501',
  'Seul un responsable de l''organisation peut terminer sa mise en route.', 'ni ne termine la mise en route');

select tests.en_tant_que('00000001-0000-4000-8000-000000000005');
select throws_ok('select public.complete_onboarding()', 'P0001', 'Indiquez le nom de votre commerce.', 'en espace personnel, le nom est demandé');
select public.complete_onboarding(p_business_name => ' Chez Sandrine ', p_modules => '{"pos": true, "restauration": false}',
  p_receipt_header => 'Chez Sandrine', p_suivi_lots => true);
select is((select jsonb_build_array(b.business_name, w.custom_settings -> 'modules', w.custom_settings -> 'suivi_lots', w.custom_settings ? 'onboarding_completed_at')
           from business_profiles b, workspace_settings w where b.user_id = auth.uid() and w.user_id = auth.uid() and w.organization_id is null),
  '["Chez Sandrine", {"pos": true, "restauration": false}, true, true]'::jsonb, 'le profil et les réglages de l''espace');
select is((select receipt_header from pos_settings where user_id = auth.uid() and organization_id is null), 'Chez Sandrine', 'l''en-tête du ticket');

select * from finish();
rollback;
