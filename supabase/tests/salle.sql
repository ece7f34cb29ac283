-- Settling a bill by parts: a line paid in part is split, the stock leaves as it is paid (linked
-- sides included), and the bill closes only once nothing is left to settle or to send.
set search_path = tests, public;
begin;
select plan(7);

\set org '''00000002-0000-4000-8000-000000000001'''
\set regab '''00000005-0000-4000-8000-000000000001'''
\set poulet '''00000005-0000-4000-8000-00000000001a'''
\set alloco '''00000005-0000-4000-8000-000000000022'''
\set clarisse '''00000001-0000-4000-8000-000000000003'''
\set bill '''e3000000-0000-4000-8000-000000000001'''

insert into resto_orders (id, organization_id, user_id, code, warehouse_id)
values (:bill, :org, :clarisse, 'A-9001', '00000003-0000-4000-8000-000000000001');
insert into resto_order_lines (id, organization_id, user_id, order_id, product_id, product_name, line_label, options, unit, quantity, unit_price, total_value, status, created_at)
values ('e4000000-0000-4000-8000-000000000001', :org, :clarisse, :bill, :regab, 'Régab 65 cl', null, '[]', 'bouteille', 3, 800, 2400, 'servie', now() - interval '3 minutes'),
       ('e4000000-0000-4000-8000-000000000002', :org, :clarisse, :bill, :poulet, 'Poulet braisé', 'Poulet braisé + Alloco',
        '[{"option_id": "00000009-0000-4000-8000-000000000002", "option_label": "Alloco"}]', 'assiette', 1, 6000, 6000, 'envoyee', now() - interval '2 minutes'),
       ('e4000000-0000-4000-8000-000000000003', :org, :clarisse, :bill, :regab, 'Régab 65 cl', null, '[]', 'bouteille', 1, 800, 800, 'saisie', now() - interval '1 minute');
create temporary table avant as select tests.stock(:regab) as regab, tests.stock(:poulet) as poulet, tests.stock(:alloco) as alloco;
grant select on avant to public;

select tests.en_tant_que(:clarisse);
select public.open_cash_session(10000, :org);
select is(public.settle_resto_order(:bill, 'cash', 'part-1', '[{"line_id": "e4000000-0000-4000-8000-000000000001", "quantity": 1}]', p_amount_paid => 1000)
            - 'sale_id' - 'receipt_number',
  '{"total": 800, "change_due": 200, "rejoue": false, "order_status": "ouverte", "reste_a_payer": 8400}'::jsonb, 'une bière sur trois réglée');
select is((select jsonb_agg(jsonb_build_array(quantity, total_value, paid_sale_id is not null, split_from_line_id is not null) order by paid_sale_id nulls first)
           from resto_order_lines where product_id = :regab and status = 'servie'),
  '[[2, 1600, false, false], [1, 800, true, true]]'::jsonb, 'la ligne est partagée : le reste à régler, la part payée');
select throws_ok($$select public.settle_resto_order('e3000000-0000-4000-8000-000000000001', 'card', 'part-x', '[{"line_id": "e4000000-0000-4000-8000-000000000003"}]')$$,
  'P0001', 'Un article choisi n''est plus à régler.', 'une ligne pas encore envoyée ne se règle pas');
select is(public.settle_resto_order(:bill, 'card', 'part-2') ->> 'reste_a_payer', '800', 'le reste réglé d''un coup, sauf la ligne en attente');
select is((select status from resto_orders where id = :bill), 'ouverte', 'l''addition reste ouverte tant qu''une ligne attend');
select is((select jsonb_build_array(a.regab - tests.stock(:regab), a.poulet - tests.stock(:poulet), a.alloco - tests.stock(:alloco)) from avant a),
  '[3, 1, 1]'::jsonb, 'le stock sorti : trois bières, le poulet et son alloco');
select is(public.settle_resto_order(:bill, 'card', 'part-1') ->> 'total', '800', 'une référence déjà réglée rend son règlement');

select * from finish();
rollback;
