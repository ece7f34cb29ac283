-- A workspace's set-up and reads: a new organisation with its first rows, a product created once
-- under the till's id with its opening stock, zones kept by managers, the catalogue as the
-- counter reads it, the members' names, what tables have reserved, a new account's profile.
set search_path = tests, public;
begin;
select plan(12);

\set org '''00000002-0000-4000-8000-000000000001'''
\set poulet '''00000005-0000-4000-8000-00000000001a'''
\set sandrine '''00000001-0000-4000-8000-000000000005'''

select tests.en_tant_que(:sandrine);
create temporary table nouvelle (id uuid);
grant all on nouvelle to public;
insert into nouvelle select public.create_organization('  Boutique   de  Sandrine SARL ');
select is((select jsonb_build_array(o.name, interne.role_dans(o.id), (select count(*) from warehouses w where w.organization_id = o.id and w.is_default),
             (select default_warehouse_id from inventory_settings s where s.organization_id = o.id) = (select w.id from warehouses w where w.organization_id = o.id))
           from organizations o where o.id = (select id from nouvelle)),
  '["Boutique de Sandrine SARL", "owner", 1, true]'::jsonb, 'une organisation neuve : sa propriétaire, son dépôt par défaut, ses réglages');
select throws_ok($$select public.create_organization('   ')$$, 'P0001', 'Le nom de l''organisation doit compter de 1 à 120 caractères.', 'un nom vide est refusé');

select lives_ok(format($$select public.create_product_with_stock('e7000000-0000-4000-8000-000000000001', '{"name": " Savon ", "unit_price": 350.555}', 12, %L)$$,
  (select id from nouvelle)), 'un article créé avec son stock de départ');
select is((select jsonb_build_array(p.name, p.unit, p.unit_price, s.current_quantity, m.kind)
           from products p join stocks s on s.product_id = p.id join stock_movements m on m.product_id = p.id
           where p.id = 'e7000000-0000-4000-8000-000000000001'),
  '["Savon", "unité", 350.56, 12, "initial"]'::jsonb, 'dans le dépôt par défaut, le prix au centime');
select throws_ok(format($$select public.create_product_with_stock('e7000000-0000-4000-8000-000000000001', '{"name": "Savon"}', 12, %L)$$, (select id from nouvelle)),
  'P0001', 'Ce produit a déjà été créé.', 'le même identifiant une seconde fois : déjà créé, rien de plus');

select tests.en_tant_que('00000001-0000-4000-8000-000000000003');
select is(jsonb_array_length(public.pos_catalogue(:org)), 40, 'le catalogue de caisse : les articles actifs de l''espace');
select is((select jsonb_build_array(e ->> 'name', e ->> 'unit_price', e -> 'option_groups' -> 0 ->> 'stock_effect',
             jsonb_array_length(e -> 'option_groups' -> 0 -> 'options'), e -> 'option_groups' -> 0 -> 'options' -> 0 ->> 'quantity_factor')
           from jsonb_array_elements(public.pos_catalogue(:org)) e where e ->> 'id' = :poulet),
  '["Poulet braisé", "6000", "add", 4, "1"]'::jsonb, 'un plat avec ses accompagnements au choix');
select is((select array_agg(e ->> 'name' order by n) from jsonb_array_elements(public.pos_catalogue(:org)) with ordinality x(e, n) where n <= 3),
  (select array_agg(name order by name collate "fr-x-icu") from (select name from products where organization_id = :org and is_active
     order by name collate "fr-x-icu" limit 3) p), 'dans l''ordre des noms, à la française');
select is(jsonb_array_length(public.org_member_names(:org)), 4, 'les noms des quatre membres');
select throws_ok(format($$select public.save_prep_zone('Bar', 'bar', %L)$$, :org), '42501', 'Les zones de préparation sont gérées par les responsables.',
  'une caissière ne touche pas aux zones');
select is((select e -> 'reserved' from jsonb_array_elements(public.resto_reserved_quantities(:org)) e where e ->> 'product_id' = '00000005-0000-4000-8000-000000000002'),
  '3'::jsonb, 'les trois Castel servies à la table 3 sont réservées');

reset role;
insert into auth.users (id, email, raw_user_meta_data) values
  ('e7100000-0000-4000-8000-000000000001', 'nouveau@essai.cm', '{"full_name": " Léa Mintsa "}'),
  ('e7100000-0000-4000-8000-000000000002', 'sans-nom@essai.cm', '{}');
select is((select jsonb_agg(full_name order by id) from profiles where id::text like 'e7100000-%'), '["Léa Mintsa", null]'::jsonb,
  'un compte nouveau a son profil, nommé comme à l''inscription');

select * from finish();
rollback;
