-- Stock by hand: a correction to a counted quantity, goods received by the unit, by packaging
-- and against a purchase order, with their movements, suppliers and costs; who may do it.
set search_path = tests, public;
begin;
select plan(17);

\set org '''00000002-0000-4000-8000-000000000001'''
\set depot '''00000003-0000-4000-8000-000000000001'''
\set regab '''00000005-0000-4000-8000-000000000001'''
\set casier '''00000007-0000-4000-8000-000000000001'''
\set castel '''00000005-0000-4000-8000-000000000002'''
\set gerant '''00000001-0000-4000-8000-000000000002'''

insert into purchase_orders (id, organization_id, user_id, warehouse_id, reference, status)
values ('e5000000-0000-4000-8000-000000000001', :org, :gerant, :depot, 'BC-1', 'sent');
insert into purchase_order_lines (id, organization_id, order_id, product_id, product_name, quantity_ordered, unit_cost)
values ('e6000000-0000-4000-8000-000000000001', :org, 'e5000000-0000-4000-8000-000000000001', :castel, 'Castel 65 cl', 24, 560),
       ('e6000000-0000-4000-8000-000000000002', :org, 'e5000000-0000-4000-8000-000000000001', :regab, 'Régab 65 cl', 12, 550);

select tests.en_tant_que('00000001-0000-4000-8000-000000000003');
select throws_ok(format($$select public.apply_stock_correction(%L, 10, p_org => %L, p_warehouse_id => %L)$$, :regab, :org, :depot),
  '42501', 'Votre rôle ne permet pas de corriger le stock.', 'une caissière ne corrige pas le stock');

select tests.en_tant_que(:gerant);
select throws_ok(format($$select public.apply_stock_correction(%L, 10, p_org => %L)$$, :regab, :org),
  'P0001', 'Choisissez l''entrepôt à corriger.', 'en organisation, l''entrepôt est requis');
create temporary table avant as select tests.stock(:regab) as regab, tests.stock(:castel) as castel;
grant select on avant to public;
select public.apply_stock_correction(:regab, 50, ' casse ', :org, :depot);
select is((select jsonb_build_array(tests.stock(:regab), m.quantity, m.note) from stock_movements m where m.product_id = :regab and m.kind = 'correction'),
  (select jsonb_build_array(50, 50 - a.regab, 'casse') from avant a), 'la correction amène au compté, l''écart en mouvement');
select public.apply_stock_correction(:regab, 50, null, :org, :depot);
select is((select count(*) from stock_movements where product_id = :regab and kind = 'correction'), 1::bigint, 'sans écart, aucun mouvement');

-- Two crates of 12 at 9 000 each, from a new supplier; then six bottles at 700 from the same one, named otherwise.
select public.record_supply(:regab, 0, p_packaging_id => :casier, p_packaging_count => 2, p_packaging_price => 9000,
  p_supplier_name => ' Brasserie du Cap ', p_org => :org, p_warehouse_id => :depot);
select is(tests.stock(:regab), 74::numeric, 'deux casiers entrent par leur contenu');
select is((select jsonb_build_array(cost_price, average_cost) from products where id = :regab), '[750, 614.86]'::jsonb,
  'le prix d''une bouteille du casier devient le dernier coût, la moyenne pèse les 50 tenues à 550');
select public.record_supply(:regab, 6, p_unit_price => 700, p_supplier_name => 'brasserie du cap', p_org => :org, p_warehouse_id => :depot);
select is((select count(*) from suppliers where lower(name) = 'brasserie du cap'), 1::bigint, 'le fournisseur est reconnu sans la casse');
select is((select jsonb_build_array(cost_price, average_cost) from products where id = :regab), '[700, 621.25]'::jsonb,
  'le coût moyen pondère le stock tenu');
select is((select array_agg(m.quantity order by m.created_at, m.quantity) from stock_movements m join supplies s on s.id = m.reference_id
           where m.product_id = :regab and m.kind = 'supply'), array[6, 24]::numeric[], 'chaque réception laisse son mouvement');
select throws_ok(format($$select public.record_supply(%L, 0, p_unit_price => 1, p_org => %L, p_warehouse_id => %L)$$, :regab, :org, :depot),
  'P0001', 'La quantité reçue doit être strictement positive.', 'rien reçu : refusé');

-- The order: the Castel in part, at the price paid.
select is(public.receive_purchase_order('e5000000-0000-4000-8000-000000000001', '[{"line_id": "e6000000-0000-4000-8000-000000000001", "quantity": 10, "unit_cost": 580}]'),
  '{"lignes_recues": 1, "reliquats": 2}'::jsonb, 'une réception partielle laisse des reliquats');
select is((select jsonb_build_array(tests.stock(:castel) - a.castel, o.status, l.quantity_received)
           from avant a, purchase_orders o join purchase_order_lines l on l.order_id = o.id
           where o.id = 'e5000000-0000-4000-8000-000000000001' and l.product_id = :castel),
  '[10, "partial", 10]'::jsonb, 'le stock entre, la commande est en partie reçue');

-- A count: the Régab counted, then a sale moves it; applying stops on that product until accepted.
create temporary table comptage (id uuid);
grant all on comptage to public;
insert into comptage select public.open_stock_count(:org, :depot, ' Fin de mois ');
select throws_ok(format($$select public.open_stock_count(%L, %L)$$, :org, :depot), 'P0001', 'Un comptage est déjà en cours dans cet espace.',
  'un seul comptage ouvert à la fois');
select is(public.save_stock_count_line((select id from comptage), :regab, 78), tests.stock(:regab), 'la ligne retient le stock du moment');
select public.save_stock_count_line((select id from comptage), :castel, 0);
select public.open_cash_session(0, :org);
select public.record_pos_sale_offline('pendant-comptage', jsonb_build_array(jsonb_build_object('product_id', :regab, 'quantity', 1, 'unit_price', 800)),
  'card', p_org => :org);
select is((public.apply_stock_count((select id from comptage)) -> 'lignes' -> 0) - 'product_id',
  '{"theorique": 80, "actuel": 79, "compte": 78}'::jsonb, 'une vente pendant le comptage : rien n''est appliqué, la divergence est montrée');
select is(public.apply_stock_count((select id from comptage), jsonb_build_array(:regab)), '{"status": "applied", "lignes": 2}'::jsonb,
  'acceptée, le comptage s''applique');
select is(jsonb_build_array(tests.stock(:regab), tests.stock(:castel),
  (select count(*) from stock_movements where kind = 'inventory' and reference_id = (select id from comptage))),
  '[78, 0, 2]'::jsonb, 'chaque article est amené à son compte');

select * from finish();
rollback;
