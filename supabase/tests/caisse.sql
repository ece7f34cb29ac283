-- The till's money and stock as the database decides them: the cases the counter's own tests read
-- (totals to the cent, what options take out of stock), a sale's and a cancellation's stock
-- movements, the Z report with cash taken on a client account, the closing.
set search_path = tests, public;
begin;
select plan(19);

create temporary table faits (nom text primary key, valeur jsonb);
grant all on faits to public;

\set org '''00000002-0000-4000-8000-000000000001'''
\set regab '''00000005-0000-4000-8000-000000000001'''
\set casier '''00000007-0000-4000-8000-000000000001'''
\set poulet '''00000005-0000-4000-8000-00000000001a'''
\set alloco '''00000005-0000-4000-8000-000000000022'''
\set option_alloco '''00000009-0000-4000-8000-000000000002'''
\set hotel '''0000000a-0000-4000-8000-000000000001'''

-- Products the cases sell: one without stock, and per stock case a dish, two sides and its options.
insert into products (id, organization_id, user_id, name, unit, tracks_stock)
values ('e0000000-0000-4000-8000-000000000001', :org, '00000001-0000-4000-8000-000000000001', 'Au poids', 'kg', false);
insert into products (id, organization_id, user_id, name, unit)
select ('e0000000-0000-4000-8000-' || lpad(to_hex(100 * c.rang + p.n), 12, '0'))::uuid, :org, '00000001-0000-4000-8000-000000000001', p.nom, 'pièce'
from jsonb_array_elements((select donnees -> 'effetStock' from cas)) with ordinality c(cas, rang),
     (values (0, 'produit'), (1, 'lie-a'), (2, 'lie-b')) p(n, nom);
insert into stocks (organization_id, product_id, warehouse_id, current_quantity)
select :org, id, '00000003-0000-4000-8000-000000000001', 100 from products where name in ('produit', 'lie-a', 'lie-b');
insert into menu_option_groups (id, organization_id, product_id, name, selection_kind, max_select, stock_effect, position)
select ('e1000000-0000-4000-8000-' || lpad(to_hex(100 * c.rang + o.i), 12, '0'))::uuid, :org,
  ('e0000000-0000-4000-8000-' || lpad(to_hex(100 * c.rang), 12, '0'))::uuid, 'Groupe ' || o.i, 'one', 1, o.opt ->> 'effet', o.i
from jsonb_array_elements((select donnees -> 'effetStock' from cas)) with ordinality c(cas, rang),
     jsonb_array_elements(c.cas -> 'options') with ordinality o(opt, i);
insert into menu_options (id, organization_id, group_id, name, quantity_factor, linked_product_id)
select ('e2000000-0000-4000-8000-' || lpad(to_hex(100 * c.rang + o.i), 12, '0'))::uuid, :org,
  ('e1000000-0000-4000-8000-' || lpad(to_hex(100 * c.rang + o.i), 12, '0'))::uuid, 'Option ' || o.i, (o.opt ->> 'facteur')::numeric,
  case o.opt ->> 'lie' when 'lie-a' then ('e0000000-0000-4000-8000-' || lpad(to_hex(100 * c.rang + 1), 12, '0'))::uuid
                       when 'lie-b' then ('e0000000-0000-4000-8000-' || lpad(to_hex(100 * c.rang + 2), 12, '0'))::uuid end
from jsonb_array_elements((select donnees -> 'effetStock' from cas)) with ordinality c(cas, rang),
     jsonb_array_elements(c.cas -> 'options') with ordinality o(opt, i);
insert into faits
select 'avant', jsonb_build_object('regab', tests.stock(:regab), 'poulet', tests.stock(:poulet), 'alloco', tests.stock(:alloco));

-- The demo's month: each closed session's frozen figures are what its report computes again.
select is((select array_agg(s.code order by s.code) from cash_register_sessions s
           where s.status = 'closed' and s.totals is not null
             and (interne.rapport_session(s, s.closing_counted) - 'counted_cash' - 'variance') <> (s.totals - 'counted_cash' - 'variance')),
  null, 'les caisses closes de la démo : leurs chiffres figés sont ceux que le rapport recalcule');

select tests.en_tant_que('00000001-0000-4000-8000-000000000003');
select lives_ok(format($$select public.open_cash_session(20000, %L)$$, :org), 'Clarisse ouvre sa caisse');

-- The totals: the sum of the lines, rounded once to the cent.
insert into faits
select 'total-' || c.rang, public.record_pos_sale_offline('total-' || c.rang,
  (select jsonb_agg(jsonb_build_object('product_id', 'e0000000-0000-4000-8000-000000000001', 'quantity', l -> 0, 'unit_price', l -> 1))
   from jsonb_array_elements(c.cas -> 'lignes') l),
  'card', p_org => :org, p_discount => (c.cas ->> 'remise')::numeric)
from jsonb_array_elements((select donnees -> 'totaux' from cas)) with ordinality c(cas, rang);
select is(
  (select jsonb_agg(jsonb_build_array(c.cas ->> 'cas', v.subtotal, v.total, (f.valeur ->> 'total')::numeric) order by c.rang)
   from jsonb_array_elements((select donnees -> 'totaux' from cas)) with ordinality c(cas, rang)
   join faits f on f.nom = 'total-' || c.rang
   join pos_sales v on v.id = (f.valeur ->> 'sale_id')::uuid),
  (select jsonb_agg(jsonb_build_array(c.cas ->> 'cas', (c.cas ->> 'sousTotal')::numeric, (c.cas ->> 'total')::numeric, (c.cas ->> 'total')::numeric) order by c.rang)
   from jsonb_array_elements((select donnees -> 'totaux' from cas)) with ordinality c(cas, rang)),
  'les totaux des cas partagés avec le comptoir');

-- What options take out of stock.
select public.record_pos_sale_offline('effet-' || c.rang,
  jsonb_build_array(jsonb_build_object('product_id', ('e0000000-0000-4000-8000-' || lpad(to_hex(100 * c.rang), 12, '0')),
    'quantity', c.cas -> 'quantite', 'unit_price', 1000,
    'option_ids', (select coalesce(jsonb_agg(('e2000000-0000-4000-8000-' || lpad(to_hex(100 * c.rang + o.i), 12, '0'))), '[]')
                   from jsonb_array_elements(c.cas -> 'options') with ordinality o(opt, i)))),
  'card', p_org => :org)
from jsonb_array_elements((select donnees -> 'effetStock' from cas)) with ordinality c(cas, rang);
select is(
  (select jsonb_agg(jsonb_build_array(c.cas ->> 'cas', (
      select coalesce(jsonb_object_agg(n.nom, 100 - tests.stock(p.id)) filter (where tests.stock(p.id) <> 100), '{}')
      from (values (0, 'produit'), (1, 'lie-a'), (2, 'lie-b')) n(k, nom),
      lateral (select ('e0000000-0000-4000-8000-' || lpad(to_hex(100 * c.rang + n.k), 12, '0'))::uuid as id) p)) order by c.rang)
   from jsonb_array_elements((select donnees -> 'effetStock' from cas)) with ordinality c(cas, rang)),
  (select jsonb_agg(jsonb_build_array(c.cas ->> 'cas', c.cas -> 'attendu') order by c.rang)
   from jsonb_array_elements((select donnees -> 'effetStock' from cas)) with ordinality c(cas, rang)),
  'l''effet des options sur le stock, comme au comptoir');

-- A sale: two beers, a crate of 12, a braised chicken with its alloco.
insert into faits select 'vente', public.record_pos_sale_offline('vente-1', jsonb_build_array(
  jsonb_build_object('product_id', :regab, 'quantity', 2, 'unit_price', 800),
  jsonb_build_object('product_id', :regab, 'quantity', 1, 'unit_price', 9000, 'packaging_id', :casier),
  jsonb_build_object('product_id', :poulet, 'quantity', 1, 'unit_price', 6000, 'option_ids', jsonb_build_array(:option_alloco), 'note', ' bien cuit ')),
  'cash', p_org => :org, p_amount_paid => 20000);
select is((select valeur - 'sale_id' from faits where nom = 'vente'),
  '{"receipt_number": "C0032-0013", "total": 16600, "change_due": 3400, "rejoue": false}'::jsonb, 'la vente, son numéro et la monnaie');
select is(
  (select jsonb_build_object('regab', tests.stock(:regab), 'poulet', tests.stock(:poulet), 'alloco', tests.stock(:alloco))),
  (select jsonb_build_object('regab', (valeur ->> 'regab')::numeric - 14, 'poulet', (valeur ->> 'poulet')::numeric - 1, 'alloco', (valeur ->> 'alloco')::numeric - 1)
   from faits where nom = 'avant'),
  'le stock sort : le casier par son contenu, l''accompagnement lié');
select is((select array_agg(line_label order by position) from pos_sale_items where sale_id = (select (valeur ->> 'sale_id')::uuid from faits where nom = 'vente')),
  array['Régab 65 cl', 'Régab 65 cl · Casier de 12', 'Poulet braisé · Alloco'], 'les libellés des lignes');
select is(public.record_pos_sale_offline('vente-1', '[]', 'cash', p_org => :org) - 'sale_id',
  (select (valeur - 'sale_id') || '{"rejoue": true}' from faits where nom = 'vente'), 'la même référence rend la même vente');
select is((select count(*) from pos_sales where client_reference = 'vente-1'), 1::bigint, 'enregistrée une seule fois');

select throws_ok(format($$select public.record_pos_sale_offline('trop', '[{"product_id": %s, "quantity": 100000, "unit_price": 1}]', 'card', p_org => %L)$$,
  to_json(:regab::text), :org), 'P0001', null, 'plus que le stock : refusée');
select throws_ok(format($$select public.record_pos_sale_offline('peu', '[{"product_id": %s, "quantity": 1, "unit_price": 800}]', 'cash', p_org => %L, p_amount_paid => 500)$$,
  to_json(:regab::text), :org), 'P0001', 'Montant reçu insuffisant.', 'espèces insuffisantes : refusée');
select throws_ok(format($$select public.record_pos_sale_offline('credit', '[{"product_id": %s, "quantity": 1, "unit_price": 800}]', 'credit', p_org => %L)$$,
  to_json(:regab::text), :org), 'P0001', 'Une vente à crédit demande un client.', 'crédit sans client : refusée');

-- Cancelling needs the right; the stock comes back.
select throws_ok(format($$select public.void_pos_sale(%L)$$, (select valeur ->> 'sale_id' from faits where nom = 'vente')),
  '42501', 'Vous n''avez pas le droit d''annuler un ticket.', 'une caissière n''annule pas sans le réglage');
select tests.en_tant_que('00000001-0000-4000-8000-000000000002');
select lives_ok(format($$select public.void_pos_sale(%L, 'Erreur')$$, (select valeur ->> 'sale_id' from faits where nom = 'vente')), 'le gérant annule');
select is(
  (select jsonb_build_object('regab', tests.stock(:regab), 'poulet', tests.stock(:poulet), 'alloco', tests.stock(:alloco))),
  (select valeur from faits where nom = 'avant'), 'le stock revient');

-- Cash on a client account at Clarisse's till is in her drawer; cancelled, it is not.
select tests.en_tant_que('00000001-0000-4000-8000-000000000003');
insert into faits select 'session', to_jsonb(id) from cash_register_sessions where user_id = auth.uid() and status = 'open';
select public.record_client_payment(:hotel, 1000, 'cash', p_org => :org);
select public.record_client_payment(:hotel, 700, 'mobile_money', p_org => :org);
select public.record_pos_sale_offline('especes', jsonb_build_array(jsonb_build_object('product_id', :regab, 'quantity', 3, 'unit_price', 800)), 'cash',
  p_org => :org, p_amount_paid => 5000);
select is(public.cash_session_report((select (valeur #>> '{}')::uuid from faits where nom = 'session')) - 'sales_total' - 'sales_count',
  jsonb_build_object('opening_float', 20000, 'cash_sales', 2400, 'expected_cash', 23400, 'counted_cash', null, 'variance', null,
    'voided_count', 1, 'voided_total', 16600,
    'by_payment_method', jsonb_build_object('cash', 2400, 'mobile_money', 0, 'card', (select sum(total) from pos_sales where payment_method = 'card' and status = 'completed' and session_id = (select (valeur #>> '{}')::uuid from faits where nom = 'session')), 'credit', 0)),
  'rapport Z : fond, espèces des ventes et du règlement client, annulations à part');
select tests.en_tant_que('00000001-0000-4000-8000-000000000002');
select public.cancel_client_payment((select id from client_payments where amount = 1000 and client_id = :hotel));
select tests.en_tant_que('00000001-0000-4000-8000-000000000003');
select is((public.cash_session_report((select (valeur #>> '{}')::uuid from faits where nom = 'session')) ->> 'expected_cash')::numeric, 22400::numeric,
  'le règlement annulé n''est plus attendu');
select public.close_cash_session((select (valeur #>> '{}')::uuid from faits where nom = 'session'), 22000, ' billet déchiré ');
select is((select jsonb_build_object('status', status, 'expected_cash', expected_cash, 'variance', variance, 'note', note)
           from cash_register_sessions where id = (select (valeur #>> '{}')::uuid from faits where nom = 'session')),
  '{"status": "closed", "expected_cash": 22400, "variance": -400, "note": "billet déchiré"}'::jsonb, 'la clôture fige l''attendu et l''écart');


-- Sandrine's personal space: no warehouse, her own session and numbers.
select tests.en_tant_que('00000001-0000-4000-8000-000000000005');
create temporary table perso as
  select p.id, (select s.current_quantity from stocks s where s.product_id = p.id and s.warehouse_id is null) as avant
  from products p where p.tracks_stock order by p.name limit 1;
select public.open_cash_session(5000);
insert into faits select 'perso', public.record_pos_sale_offline('perso-1',
  jsonb_build_array(jsonb_build_object('product_id', (select id from perso), 'quantity', 2, 'unit_price', 500)), 'cash', p_amount_paid => 1000);
select is(jsonb_build_array((select valeur ->> 'receipt_number' from faits where nom = 'perso'),
    (select avant from perso) - (select current_quantity from stocks where product_id = (select id from perso) and warehouse_id is null)),
  '["C0001-0001", 2]'::jsonb, 'en espace personnel : sa caisse, son stock sans entrepôt');

select * from finish();
rollback;
