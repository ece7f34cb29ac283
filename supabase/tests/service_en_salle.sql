-- A table's evening: a bill opened at a table, dishes ordered with their options and routed to
-- their zone, sent as tickets with a held course, the pass taking them through, a dish offered
-- and one lost (their stock leaves), a line that may no longer be cancelled, a transfer, a merge.
set search_path = tests, public;
begin;
select plan(21);

create temporary table faits (nom text primary key, valeur jsonb);
grant all on faits to public;

\set org '''00000002-0000-4000-8000-000000000001'''
\set regab '''00000005-0000-4000-8000-000000000001'''
\set poulet '''00000005-0000-4000-8000-00000000001a'''
\set alloco '''00000005-0000-4000-8000-000000000022'''
\set option_alloco '''00000009-0000-4000-8000-000000000002'''
\set t1 '''0000000c-0000-4000-8000-000000000001'''
\set t2 '''0000000c-0000-4000-8000-000000000002'''
\set t4 '''0000000c-0000-4000-8000-000000000004'''
\set cuisine '''0000000d-0000-4000-8000-000000000001'''
\set bar '''0000000d-0000-4000-8000-000000000002'''

insert into faits select 'avant', jsonb_build_object('poulet', tests.stock(:poulet), 'alloco', tests.stock(:alloco), 'regab', tests.stock(:regab));
select tests.en_tant_que('00000001-0000-4000-8000-000000000003');
insert into faits select 'bill', to_jsonb(public.open_resto_order(:org, :t1));
create temporary view bill as select (valeur #>> '{}')::uuid as id from faits where nom = 'bill';
grant select on bill to public;
select throws_ok(format($$select public.open_resto_order(%L, %L)$$, :org, :t1), 'P0001', 'Cette table a déjà une addition ouverte.',
  'une table, une addition ouverte');

select public.add_resto_order_lines((select id from bill), jsonb_build_array(
  jsonb_build_object('product_id', :poulet, 'quantity', 2, 'option_ids', jsonb_build_array(:option_alloco), 'note', ' bien cuit '),
  jsonb_build_object('product_id', :regab, 'quantity', 3)));
select is((select jsonb_agg(jsonb_build_array(line_label, unit_price, total_value, zone_id, course, status) order by created_at)
           from resto_order_lines where order_id = (select id from bill)),
  jsonb_build_array(jsonb_build_array('Poulet braisé + Alloco', 6000, 12000, :cuisine, 'plat', 'saisie'),
                    jsonb_build_array(null, 800, 2400, :bar, 'boisson', 'saisie')),
  'les lignes : libellé avec l''option, prix, zone et service de leur catégorie');
select is((select o ->> 'total' from jsonb_array_elements(public.resto_floor_plan(:org) -> 'orders') o where (o ->> 'id')::uuid = (select id from bill)), '14400',
  'le plan de salle montre l''addition et son total');

-- The drinks go now, the dish is held until called.
select is(jsonb_array_length(public.send_prep_tickets((select id from bill),
    (select jsonb_agg(jsonb_build_object('line_id', id)) from resto_order_lines where order_id = (select id from bill)), '["plat"]') -> 'tickets'),
  2, 'un bon par zone et service');
select is((select jsonb_object_agg(course, status) from resto_prep_tickets where order_id = (select id from bill)),
  '{"plat": "hold", "boisson": "sent"}'::jsonb, 'le plat attend la réclame, les boissons partent');
select throws_ok(format($$select public.send_prep_tickets(%L, %L)$$, (select id from bill),
    (select jsonb_agg(jsonb_build_object('line_id', id)) from resto_order_lines where order_id = (select id from bill))),
  'P0001', 'Une ligne est déjà partie ou n''est plus sur l''addition.', 'une ligne ne part pas deux fois');
select is(public.call_next_course((select id from bill), 'plat'), 1, 'le plat est réclamé');
select is((public.prep_board(:org, :cuisine) -> 'counts'), '{"hold": 0, "sent": 1, "in_progress": 0, "ready": 0, "total": 1}'::jsonb,
  'la passe de la cuisine le voit');

-- The kitchen takes the dish through; served, its line is served.
select public.advance_prep_ticket(t.id, s) from resto_prep_tickets t, unnest(array['in_progress', 'ready', 'served']) s
where t.order_id = (select id from bill) and t.course = 'plat';
select throws_ok(format($$select public.advance_prep_ticket(%L, 'ready')$$,
    (select id from resto_prep_tickets where order_id = (select id from bill) and course = 'plat')),
  'P0001', 'Ce bon a déjà changé d''étape.', 'un bon n''avance pas à rebours');
select is((select status from resto_order_lines where order_id = (select id from bill) and product_id = :poulet), 'servie', 'le plat est servi');
select throws_ok(format($$select public.annuler_ligne_commande(%L)$$,
    (select id from resto_order_lines where order_id = (select id from bill) and product_id = :poulet)),
  'P0001', 'Cette ligne est déjà partie en cuisine. Choisissez « Offert » ou « Casse ».', 'un plat parti ne s''annule plus');

-- The chicken is offered, the beers lost: both leave the stock, the side with its dish.
select public.offrir_ligne_commande((select id from resto_order_lines where order_id = (select id from bill) and product_id = :poulet), 'Anniversaire');
select public.perdre_ligne_commande((select id from resto_order_lines where order_id = (select id from bill) and product_id = :regab), ' Renversées ');
select is((select jsonb_build_array((valeur ->> 'poulet')::numeric - tests.stock(:poulet), (valeur ->> 'alloco')::numeric - tests.stock(:alloco),
             (valeur ->> 'regab')::numeric - tests.stock(:regab)) from faits where nom = 'avant'),
  '[2, 2, 3]'::jsonb, 'offert et perdu sortent du stock, l''accompagnement aussi');
select is(public.resto_order_detail((select id from bill)) -> 'lines' -> 1 ->> 'cancel_reason', 'Renversées', 'le motif est gardé');

-- Moved to T2, then merged into a bill opened at T4.
select public.transfer_resto_order((select id from bill), :t2);
select is(public.resto_order_detail((select id from bill)) -> 'order' ->> 'table_label', 'T2', 'l''addition change de table');
insert into faits select 'autre', to_jsonb(public.open_resto_order(:org, :t4));
select public.merge_resto_orders((select id from bill), (select (valeur #>> '{}')::uuid from faits where nom = 'autre'));
select is((select jsonb_build_array(status, merged_into_id) from resto_orders where id = (select id from bill)),
  jsonb_build_array('fusionnee', (select valeur from faits where nom = 'autre')), 'fusionnée dans l''autre');
select is((select count(*) from resto_order_lines where order_id = (select (valeur #>> '{}')::uuid from faits where nom = 'autre')), 2::bigint,
  'ses lignes la suivent');

-- The merged bill under the happy hour: a beer at the list's own price, a dish at the card price moved by its percentage.
select tests.en_tant_que('00000001-0000-4000-8000-000000000003');
select public.set_resto_order_price_list((select (valeur #>> '{}')::uuid from faits where nom = 'autre'), '00000004-0000-4000-8000-000000000001');
select public.add_resto_order_lines((select (valeur #>> '{}')::uuid from faits where nom = 'autre'),
  jsonb_build_array(jsonb_build_object('product_id', :regab, 'quantity', 1), jsonb_build_object('product_id', :poulet, 'quantity', 1)));
select is((select jsonb_agg(unit_price order by product_id) from resto_order_lines
           where order_id = (select (valeur #>> '{}')::uuid from faits where nom = 'autre') and status = 'saisie'),
  '[640, 4800]'::jsonb, 'sous un tarif : son prix propre, sinon le prix carte moins 20 %');

-- Cancelling a bill with served lines is a manager's call, with a reason.
select public.send_prep_tickets((select (valeur #>> '{}')::uuid from faits where nom = 'autre'),
  (select jsonb_agg(jsonb_build_object('line_id', id)) from resto_order_lines
   where order_id = (select (valeur #>> '{}')::uuid from faits where nom = 'autre') and status = 'saisie'));
select throws_ok(format($$select public.annuler_addition(%L, 'Partis')$$, (select valeur #>> '{}' from faits where nom = 'autre')), '42501',
  'Des articles restent à régler : seul un responsable peut annuler cette addition.', 'une caissière n''annule pas une addition à régler');
select tests.en_tant_que('00000001-0000-4000-8000-000000000002');
select throws_ok(format($$select public.annuler_addition(%L, '  ')$$, (select valeur #>> '{}' from faits where nom = 'autre')), 'P0001',
  'Indiquez le motif de l''annulation.', 'le gérant donne un motif');
select public.annuler_addition((select (valeur #>> '{}')::uuid from faits where nom = 'autre'), 'Clients partis sans payer');
select is((select jsonb_build_array(o.status, o.cancel_reason,
             (select count(*) from resto_prep_tickets t where t.order_id = o.id and t.status in ('hold', 'sent', 'in_progress')),
             (select count(*) from resto_order_lines l where l.order_id = o.id and l.status in ('saisie', 'envoyee', 'servie')))
           from resto_orders o where o.id = (select (valeur #>> '{}')::uuid from faits where nom = 'autre')),
  '["annulee", "Clients partis sans payer", 0, 0]'::jsonb, 'annulée : ses lignes et ses bons aussi');
select throws_ok(format($$select public.add_resto_order_lines(%L, '[{"product_id": "00000005-0000-4000-8000-000000000001", "quantity": 1}]')$$,
  (select valeur #>> '{}' from faits where nom = 'autre')), 'P0001', 'Cette addition est close.', 'une addition close ne prend plus rien');

select * from finish();
rollback;
