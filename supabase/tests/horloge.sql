-- The service's clock: a transaction that sets it stamps its sale, the session and the stock
-- movements at that instant and counts them in that instant's day in the shop; without it, the
-- server's clock. 23:30 UTC on 31 December is already 1 January in Libreville.
set search_path = tests, public;
begin;
select plan(7);

\set org '''00000002-0000-4000-8000-000000000001'''
\set regab '''00000005-0000-4000-8000-000000000001'''
\set awa '''00000001-0000-4000-8000-000000000001'''

select is(interne.maintenant(), now(), 'sans réglage, l''heure du serveur');
select set_config('quillmark.maintenant', '', true);
select is(interne.maintenant(), now(), 'un réglage vide, l''heure du serveur');

select set_config('quillmark.maintenant', '2026-12-31T23:30:00Z', true);
select is(interne.maintenant(), '2026-12-31 23:30:00+00'::timestamptz, 'réglée, l''heure du service');

-- Awa, who sells nothing in the demo, opens a session and sells two Régab, the till giving no time.
select tests.en_tant_que(:awa);
select public.open_cash_session(0, :org);
select public.record_pos_sale_offline('horloge-1', jsonb_build_array(jsonb_build_object('product_id', :regab, 'quantity', 2, 'unit_price', 800)),
  'card', p_org => :org);

select is((select array[v.sold_at, v.recorded_at, s.opened_at, (select max(m.created_at) from stock_movements m where m.reference_id = v.id)]
           from pos_sales v join cash_register_sessions s on s.id = v.session_id where v.client_reference = 'horloge-1'),
  array_fill('2026-12-31 23:30:00+00'::timestamptz, array[4]), 'la vente, sa caisse et sa sortie de stock à l''heure du service');

select is((select e ->> 'chiffre' from jsonb_array_elements(public.pos_control_journal('2027-01-01', '2027-01-01', :org) -> 'staff') e
           where e ->> 'userId' = :awa), '1600', 'comptée le 1er janvier, jour de la boutique');
select is((select count(*) from jsonb_array_elements(public.pos_control_journal('2026-12-31', '2026-12-31', :org) -> 'staff') e
           where e ->> 'userId' = :awa), 0::bigint, 'et pas le 31 décembre, jour UTC');
-- A function's "today" is the clock's too: a one-day window ends on 1 January.
select is((select e -> 'recentes' -> -1 ->> 'date' from jsonb_array_elements(public.stock_activity_summary(:org, p_window_days => 1)) e
           where e ->> 'productId' = :regab), '2027-01-01', 'le jour d''une fonction suit l''horloge');

select * from finish();
rollback;
