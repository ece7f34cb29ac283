-- A backup's round trip: the document of the workspace, merged back (nothing added twice),
-- restored into another organisation (keys of the first replaced, references following), and a
-- replacement that keeps a return point and gives the workspace back as it was.
set search_path = tests, public;
begin;
select plan(11);

create temporary table faits (nom text primary key, valeur jsonb);
grant all on faits to public;

\set org '''00000002-0000-4000-8000-000000000001'''
\set regab '''00000005-0000-4000-8000-000000000001'''
\set awa '''00000001-0000-4000-8000-000000000001'''

select tests.en_tant_que(:awa);
-- A sale, so the document holds a session, a sale, its items and its stock movement.
select public.open_cash_session(0, :org);
select public.record_pos_sale_offline('avant-sauvegarde', jsonb_build_array(jsonb_build_object('product_id', :regab, 'quantity', 2, 'unit_price', 800)),
  'card', p_org => :org);
select public.create_workspace_backup(:org);
insert into faits select 'document', document from backups where organization_id = :org and origin = 'manual';
select is((select valeur -> 'counts' -> 'products' from faits), to_jsonb((select count(*) from products where organization_id = :org)),
  'le document compte les articles de l''espace');
select is((select size_bytes::bigint from backups where organization_id = :org and origin = 'manual'), interne.taille_json((select valeur from faits)),
  'sa taille est celle du document');
reset role;
select is(interne.taille_json('{"a": [1, 2.50, {}, []], "texte": "x, y: z", "b": {"c": null}}'),
  octet_length('{"a":[1,2.5,{},[]],"texte":"x, y: z","b":{"c":null}}')::bigint, 'en JSON compact, les textes comptés tels quels');
select tests.en_tant_que(:awa);
select is((select jsonb_build_array(valeur ->> 'app', valeur -> 'schemaVersion', valeur #>> '{scope,label}', valeur #>> '{account,email}') from faits),
  '["Quillmark", 2, "Maquis Le Baobab", "proprietaire@maquis-essai.cm"]'::jsonb, 'son en-tête');

select is((select sum((b ->> 'inserted')::integer) from jsonb_each(public.restore_workspace_backup((select valeur from faits), :org) -> 'tables') x(t, b)),
  0::bigint, 'fusionné dans son propre espace, il n''ajoute rien');

-- Into a new organisation of the same account.
insert into faits select 'nouvelle', to_jsonb(public.create_organization('Baobab bis'));
create temporary view nouvelle as select (valeur #>> '{}')::uuid as id from faits where nom = 'nouvelle';
grant select on nouvelle to public;
insert into faits select 'bilan', public.restore_workspace_backup((select valeur from faits where nom = 'document'), (select id from nouvelle));
select is((select jsonb_build_array(b -> 'products' -> 'inserted', b -> 'menu_options' -> 'inserted', b -> 'pos_settings' -> 'skipped',
             b -> 'pos_sales' -> 'skipped')
           from (select valeur -> 'tables' as b from faits where nom = 'bilan') x),
  jsonb_build_array((select count(*) from products where organization_id = :org), (select count(*) from menu_options where organization_id = :org), 1,
    (select valeur -> 'counts' -> 'pos_sales' from faits where nom = 'document')),
  'dans une autre organisation : tout entre, sauf ses propres réglages et les ventes, dont les références existent déjà');
select is((select count(*) from products p join products q on q.id = p.id where p.organization_id = (select id from nouvelle) and q.organization_id = :org),
  0::bigint, 'sous des clés nouvelles');
select is((select count(*) from menu_options o join menu_option_groups g on g.id = o.group_id join products p on p.id = g.product_id
           where o.organization_id = (select id from nouvelle) and g.organization_id = (select id from nouvelle) and p.organization_id = (select id from nouvelle)),
  (select count(*) from menu_options where organization_id = :org), 'les références suivent leurs clés');
select is((select sum((b ->> 'inserted')::integer) from jsonb_each(public.restore_workspace_backup((select valeur from faits where nom = 'document'),
    (select id from nouvelle)) -> 'tables') x(t, b)), 0::bigint, 'une seconde fois : rien de plus');

-- Replacing: a sale made after the backup goes, a return point stays.
select public.record_pos_sale_offline('apres-sauvegarde', jsonb_build_array(jsonb_build_object('product_id', :regab, 'quantity', 1, 'unit_price', 800)),
  'card', p_org => :org);
select public.restore_workspace_backup((select valeur from faits where nom = 'document'), :org, 'replace');
select is((select jsonb_build_array((select count(*) from pos_sales where client_reference = 'apres-sauvegarde'),
             (select count(*) from products where organization_id = :org), (select count(*) from backups where organization_id = :org and origin = 'pre_restore'))),
  jsonb_build_array(0, (select valeur -> 'counts' -> 'products' from faits where nom = 'document'), 1),
  'remplacé : l''espace comme à la sauvegarde, un point de retour gardé');

select tests.en_tant_que('00000001-0000-4000-8000-000000000003');
select throws_ok(format($$select public.create_workspace_backup(%L)$$, :org), '42501',
  'Seuls le propriétaire et les administrateurs gèrent les sauvegardes de l''espace.', 'une caissière ne sauvegarde pas');

select * from finish();
rollback;
