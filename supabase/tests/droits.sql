-- Who reads and writes what: members see their organisation's rows and no other's, the personal
-- space is its user's alone, anonymous requests read nothing, and the functions that bypass row
-- security are closed to whom they are not for.
set search_path = tests, public;
begin;
select plan(26);

-- Clarisse, cashier at the Baobab.
select tests.en_tant_que('00000001-0000-4000-8000-000000000003');
select ok((select count(*) from products) > 0, 'un membre voit les articles de son organisation');
select is((select count(*) from products where organization_id is distinct from '00000002-0000-4000-8000-000000000001'), 0::bigint,
  'ni ceux d''une autre organisation ni ceux d''un espace personnel');
select is((select count(*) from organizations), 1::bigint, 'une seule organisation visible : la sienne');
select is((select count(*) from profiles where id = '00000001-0000-4000-8000-000000000006'), 0::bigint,
  'le profil de quelqu''un d''une autre organisation reste caché');
select is((select count(*) from profiles where id = '00000001-0000-4000-8000-000000000002'), 1::bigint,
  'celui d''un collègue se lit');
create function pg_temp.lignes_d_ailleurs() returns text[] language plpgsql as $$
declare
  t text;
  n bigint;
  v_ailleurs text[] := '{}';
begin
  for t in select c.table_name from information_schema.columns c where c.table_schema = 'public' and c.column_name = 'organization_id'
           and c.table_name in (select relname from pg_class where relkind = 'r') order by 1 loop
    execute format('select count(*) from public.%I where organization_id is distinct from %L', t, '00000002-0000-4000-8000-000000000001') into n;
    if n > 0 then v_ailleurs := v_ailleurs || t; end if;
  end loop;
  return v_ailleurs;
end $$;
select is(pg_temp.lignes_d_ailleurs(), '{}'::text[], 'aucune table ne lui montre une ligne d''un autre espace');
select throws_ok($$insert into organization_members (organization_id, user_id, role)
  values ('00000002-0000-4000-8000-000000000001', '00000001-0000-4000-8000-000000000003', 'owner')$$,
  '42501', null, 'personne ne se donne un rôle en écrivant les membres');
update organizations set name = 'Repris' where id = '00000002-0000-4000-8000-000000000001';
select throws_ok($$insert into products (organization_id, name, unit_price) values ('00000002-0000-4000-8000-000000000002', 'Intrus', 1)$$,
  '42501', null, 'ni n''écrit dans une organisation dont il n''est pas membre');
select throws_ok($$select public.open_cash_session(0, '00000002-0000-4000-8000-000000000002')$$,
  '42501', 'Vous n''êtes pas membre de cet espace.', 'ni n''y ouvre de caisse');
-- Her role's rights: no catalogue, stock, settings or money by hand; her own home layout.
select throws_ok($$insert into products (organization_id, name, unit_price) values ('00000002-0000-4000-8000-000000000001', 'Maison', 1)$$,
  '42501', null, 'une caissière n''ajoute pas d''article à la main');
update stocks set current_quantity = 0 where organization_id = '00000002-0000-4000-8000-000000000001';
update pos_settings set cashier_can_void = true where organization_id = '00000002-0000-4000-8000-000000000001';
select throws_ok($$insert into pos_sales (organization_id, client_reference, receipt_number, subtotal, total, payment_method)
  values ('00000002-0000-4000-8000-000000000001', 'x', 'x', 0, 0, 'cash')$$, '42501', null, 'ni n''écrit une vente sans passer par la caisse');
select lives_ok($$insert into poste_accueil_dispositions (organization_id, disposition) values ('00000002-0000-4000-8000-000000000001', '{}')$$,
  'sa disposition d''accueil est à elle');
select is((select user_id from poste_accueil_dispositions), '00000001-0000-4000-8000-000000000003'::uuid, 'à son nom, sans qu''elle le donne');
reset role;
select is((select name from organizations where id = '00000002-0000-4000-8000-000000000001'), 'Maquis Le Baobab',
  'une caissière ne renomme pas l''organisation');
select is((select jsonb_build_array(bool_and(current_quantity > 0) filter (where product_id = '00000005-0000-4000-8000-000000000001'),
             (select cashier_can_void from pos_settings where organization_id = '00000002-0000-4000-8000-000000000001'))
           from stocks where organization_id = '00000002-0000-4000-8000-000000000001'),
  '[true, false]'::jsonb, 'ni ne touche au stock ni aux réglages de la caisse');

-- Paul, manager: the catalogue is his to change.
select tests.en_tant_que('00000001-0000-4000-8000-000000000002');
update products set unit_price = 850 where id = '00000005-0000-4000-8000-000000000001';
reset role;
select is((select unit_price from products where id = '00000005-0000-4000-8000-000000000001'), 850::numeric, 'le gérant change un prix');

-- Sandrine, alone in her personal space.
select tests.en_tant_que('00000001-0000-4000-8000-000000000005');
select ok((select count(*) from products) > 0 and (select bool_and(organization_id is null and user_id = '00000001-0000-4000-8000-000000000005') from products),
  'l''espace personnel ne montre que ses propres lignes');
select is((select count(*) from organizations), 0::bigint, 'et aucune organisation');
reset role;

-- Nobody signed in: the tables' rights are there, row security gives no row.
create function pg_temp.lignes_anonymes() returns text[] language plpgsql as $$
declare
  t text;
  n bigint;
  v_vues text[] := '{}';
begin
  for t in select c.relname from pg_class c join pg_namespace s on s.oid = c.relnamespace
           where s.nspname = 'public' and c.relkind = 'r' and has_table_privilege('anon', c.oid, 'select') order by 1 loop
    execute format('select count(*) from public.%I', t) into n;
    if n > 0 then v_vues := v_vues || t; end if;
  end loop;
  return v_vues;
end $$;
set local role anon;
select is((select count(*) from public.products), 0::bigint, 'un appel anonyme lit les articles sans en voir un');
select is(pg_temp.lignes_anonymes(), '{}'::text[], 'ni une ligne d''aucune table');
select throws_ok($$insert into public.products (organization_id, name, unit_price) values ('00000002-0000-4000-8000-000000000001', 'Intrus', 1)$$,
  '42501', 'new row violates row-level security policy for table "products"', 'ni n''écrit');
select throws_ok($$select public.record_pos_sale_offline('x', '[]', 'cash')$$, '42501', null, 'ni n''appelle les fonctions de caisse');
reset role;

select is(
  (select array_agg(p.proname order by p.proname) from pg_proc p join pg_namespace n on n.oid = p.pronamespace
   where n.nspname = 'public' and p.prosecdef and not coalesce('search_path=""' = any(p.proconfig), false)),
  null, 'chaque fonction SECURITY DEFINER a un search_path vide');
select is(
  (select array_agg(p.proname order by p.proname) from pg_proc p join pg_namespace n on n.oid = p.pronamespace
   where n.nspname = 'public' and p.prosecdef and has_function_privilege('anon', p.oid, 'execute')),
  array['platform_public_status']::name[], 'aucune n''est ouverte aux appels anonymes, sauf l''état public de la plateforme');
select is(
  (select array_agg(c.relname order by c.relname) from pg_class c join pg_namespace n on n.oid = c.relnamespace
   where n.nspname = 'public' and c.relkind = 'r' and not c.relrowsecurity),
  null, 'la sécurité par ligne est active sur chaque table');
select is(
  (select array_agg(c.relname order by c.relname) from pg_class c join pg_namespace n on n.oid = c.relnamespace
   where n.nspname = 'public' and c.relkind = 'r' and exists (select from unnest(array['select', 'insert', 'update', 'delete']) d
     where has_table_privilege('anon', c.oid, d) <> has_table_privilege('authenticated', c.oid, d))),
  null, 'un appel anonyme a les droits de table d''un appel connecté, la sécurité par ligne décide');

select * from finish();
rollback;
