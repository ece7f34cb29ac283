-- Sales reaching the database at the same moment from 8 connections: one sale for one reference,
-- receipt numbers unique and without gaps in each session, and the stock never sold twice. The
-- connections wait behind one lock and are let go together once all 8 are waiting.
set search_path = tests, public;
select plan(12);

\set org '''00000002-0000-4000-8000-000000000001'''
\set regab '''00000005-0000-4000-8000-000000000001'''
\set clarisse '''00000001-0000-4000-8000-000000000003'''
\set junior '''00000001-0000-4000-8000-000000000004'''

create function pg_temp.ouvrir(p_uid uuid, p_org uuid) returns void language plpgsql as $$
begin
  perform set_config('request.jwt.claims', json_build_object('sub', p_uid, 'role', 'authenticated')::text, true);
  set local role authenticated;
  perform public.open_cash_session(10000, p_org);
  reset role;
end $$;
select pg_temp.ouvrir(:clarisse, :org);
select pg_temp.ouvrir(:junior, :org);

-- Eight connections, signed in as Clarisse (odd) or Junior (even).
select dblink_connect('c' || i, format('dbname=%s host=%s user=postgres', current_database(), current_setting('unix_socket_directories')))
from generate_series(1, 8) i;
select dblink_exec('c' || i, format('set search_path = tests, public; select set_config(%L, %L, false); set role authenticated',
  'request.jwt.claims', json_build_object('sub', case when i % 2 = 1 then :clarisse else :junior end, 'role', 'authenticated')))
from generate_series(1, 8) i;

-- Sends `requete` on every connection behind the gate, opens the gate once all wait, and keeps
-- each connection's answer (or its error).
create table reponses (essai text, i integer, reponse text, erreur text);
create function pg_temp.ensemble(p_essai text, p_requete text) returns void language plpgsql as $$
declare
  v_attente integer;
begin
  perform pg_advisory_lock(4242);
  for i in 1..8 loop
    perform dblink_send_query('c' || i, format(
      'with porte as materialized (select pg_advisory_xact_lock_shared(4242)) select (%s)::text from porte', replace(p_requete, '$i', i::text)));
  end loop;
  -- Poll: until the eight connections wait at the gate (a connection that failed ends the test).
  loop
    select count(*) into v_attente from pg_locks where locktype = 'advisory' and objid = 4242 and not granted;
    exit when v_attente = 8;
    for i in 1..8 loop
      if dblink_error_message('c' || i) not in ('OK', '') then
        raise exception 'connexion c% en échec : %', i, dblink_error_message('c' || i);
      end if;
    end loop;
    perform pg_sleep(0.005);
  end loop;
  perform pg_advisory_unlock(4242);
  for i in 1..8 loop
    begin
      insert into reponses select p_essai, i, r.reponse, null from dblink_get_result('c' || i) as r(reponse text);
    exception when others then
      insert into reponses values (p_essai, i, null, sqlerrm);
    end;
    -- The end of the result set, so the connection takes the next query.
    perform * from dblink_get_result('c' || i, false) as r(reponse text);
  end loop;
end $$;

-- One reference sent by all eight at once (the same till's replay racing the counter).
select pg_temp.ensemble('meme', format($$public.record_pos_sale_offline('meme-reference', %L, 'card', p_org => %L)$$,
  jsonb_build_array(jsonb_build_object('product_id', :regab, 'quantity', 2, 'unit_price', 800)), :org));
select is((select count(*) from reponses where essai = 'meme' and erreur is null), 8::bigint, 'les huit appels répondent');
select is((select count(distinct reponse::jsonb ->> 'sale_id') from reponses where essai = 'meme'), 1::bigint, 'tous par la même vente');
select is((select count(*) from pos_sales where client_reference = 'meme-reference'), 1::bigint, 'enregistrée une fois');
select is((select count(*) from stock_movements where reference_id = (select id from pos_sales where client_reference = 'meme-reference')),
  1::bigint, 'son stock sorti une fois');
-- Whoever answered first recorded it; every other call (whichever till) knew it was there.
select is((select count(*) from reponses where essai = 'meme' and (reponse::jsonb ->> 'rejoue')::boolean = false), 1::bigint,
  'un seul appel l''a enregistrée, les autres la rejouent');

-- Forty different sales, five per connection, in two sessions.
select pg_temp.ensemble('numeros', format($$(select string_agg(public.record_pos_sale_offline('vente-$i-' || k, %L, 'card', p_org => %L) ->> 'receipt_number', ',')
  from generate_series(1, 5) k)$$,
  jsonb_build_array(jsonb_build_object('product_id', :regab, 'quantity', 1, 'unit_price', 800)), :org));
select is(
  (select jsonb_object_agg(s.code, (select array_agg(v.receipt_number order by v.receipt_number) from pos_sales v where v.session_id = s.id))
   from cash_register_sessions s where s.status = 'open'),
  (select jsonb_object_agg(s.code, (select array_agg(s.code || '-' || lpad(n::text, 4, '0') order by n)
     from generate_series(1, s.receipt_seq) n))
   from cash_register_sessions s where s.status = 'open'),
  'les numéros de chaque caisse se suivent, sans trou ni doublon');
select is((select sum(receipt_seq) from cash_register_sessions where status = 'open'), 41::bigint, 'et comptent chaque vente');

-- Five left, eight tills selling one each: five sales, three refusals, never below zero.
update stocks set current_quantity = 5 where product_id = :regab and warehouse_id = '00000003-0000-4000-8000-000000000001';
select pg_temp.ensemble('stock', format($$public.record_pos_sale_offline('derniere-$i', %L, 'card', p_org => %L)$$,
  jsonb_build_array(jsonb_build_object('product_id', :regab, 'quantity', 1, 'unit_price', 800)), :org));
select is(
  (select jsonb_build_object('ventes', count(*) filter (where erreur is null), 'refus', count(*) filter (where erreur like 'Stock insuffisant%'),
     'reste', (select current_quantity from stocks where product_id = :regab and warehouse_id = '00000003-0000-4000-8000-000000000001'))
   from reponses where essai = 'stock'),
  '{"ventes": 5, "refus": 3, "reste": 0}'::jsonb, 'le dernier article n''est vendu qu''une fois');

-- Two bills of four beers each; the first settled by all eight with one reference, the second by
-- all eight with a reference each.
insert into resto_orders (id, organization_id, user_id, code, warehouse_id)
values ('e3000000-0000-4000-8000-000000000001', :org, :clarisse, 'A-9001', '00000003-0000-4000-8000-000000000001'),
       ('e3000000-0000-4000-8000-000000000002', :org, :clarisse, 'A-9002', '00000003-0000-4000-8000-000000000001');
insert into resto_order_lines (organization_id, user_id, order_id, product_id, product_name, unit, quantity, unit_price, total_value, status)
select :org, :clarisse, o.id, :regab, 'Régab 65 cl', 'bouteille', 4, 800, 3200, 'servie' from resto_orders o where o.code in ('A-9001', 'A-9002');
update stocks set current_quantity = 100 where product_id = :regab and warehouse_id = '00000003-0000-4000-8000-000000000001';
select pg_temp.ensemble('addition', $$public.settle_resto_order('e3000000-0000-4000-8000-000000000001', 'card', 'reglement-unique')$$);
select is(
  (select jsonb_build_object('reponses', count(*) filter (where erreur is null), 'ventes', count(distinct reponse::jsonb ->> 'sale_id'),
     'enregistrees', (select count(*) from pos_sales where client_reference = 'reglement-unique'),
     'sorti', 100 - (select current_quantity from stocks where product_id = :regab and warehouse_id = '00000003-0000-4000-8000-000000000001'))
   from reponses where essai = 'addition'),
  '{"reponses": 8, "ventes": 1, "enregistrees": 1, "sorti": 4}'::jsonb, 'une addition réglée huit fois à la fois : une vente, un stock sorti');
select pg_temp.ensemble('rivaux', $$public.settle_resto_order('e3000000-0000-4000-8000-000000000002', 'card', 'rival-$i')$$);
select is(
  (select jsonb_build_object('reglee', count(*) filter (where erreur is null), 'close', count(*) filter (where erreur = 'Cette addition est close.'))
   from reponses where essai = 'rivaux'),
  '{"reglee": 1, "close": 7}'::jsonb, 'huit caisses sur la même addition : une la règle, les autres la trouvent close');
select is((select count(*) from pos_sales where client_reference like 'rival-%'), 1::bigint, 'et elle n''est payée qu''une fois');

-- Eight bills of a beer and a Castel, half ordered one way and half the other, settled at once:
-- none waits on another for ever.
insert into resto_orders (id, organization_id, user_id, code, warehouse_id)
select ('e3000000-0000-4000-8000-0000000001' || lpad(i::text, 2, '0'))::uuid, :org, :clarisse, 'B-' || i, '00000003-0000-4000-8000-000000000001'
from generate_series(1, 8) i;
insert into resto_order_lines (organization_id, user_id, order_id, product_id, product_name, unit, quantity, unit_price, total_value, status, created_at)
select :org, :clarisse, ('e3000000-0000-4000-8000-0000000001' || lpad(i::text, 2, '0'))::uuid, p.id, p.name, 'bouteille', 1, 800, 800, 'servie',
  now() + make_interval(secs => case when (i % 2 = 0) = (p.id = :regab) then 1 else 2 end)
from generate_series(1, 8) i, products p where p.id in (:regab, '00000005-0000-4000-8000-000000000002');
select pg_temp.ensemble('croises', $$public.settle_resto_order(('e3000000-0000-4000-8000-0000000001' || lpad('$i', 2, '0'))::uuid, 'card', 'croise-$i')$$);
select is((select jsonb_build_object('reglees', count(*) filter (where erreur is null), 'erreurs', array_agg(erreur) filter (where erreur is not null))
           from reponses where essai = 'croises'),
  '{"reglees": 8, "erreurs": null}'::jsonb, 'huit additions aux lignes croisées réglées ensemble, sans blocage mutuel');

select dblink_disconnect('c' || i) from generate_series(1, 8) i;
select * from finish();
