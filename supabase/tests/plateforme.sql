-- The platform's word to the tills: its status before sign-in, and the check-in that records a
-- till and stops a revoked one or one older than the minimum version.
set search_path = tests, public;
begin;
select plan(8);

\set org '''00000002-0000-4000-8000-000000000001'''
\set poste '''e8000000-0000-4000-8000-000000000001'''

update platform_status set maintenance_message = 'Mise à jour du service', maintenance_started_at = now();
set local role anon;
select is(public.platform_public_status() - 'maintenanceStartedAt',
  '{"maintenance": true, "maintenanceMessage": "Mise à jour du service", "disabledModules": [], "signupsEnabled": true, "announcement": null}'::jsonb,
  'l''état de la plateforme se lit sans connexion');
reset role;

select tests.en_tant_que('00000001-0000-4000-8000-000000000003');
select is(public.poste_signaler(:poste, '0.1.15', ' Comptoir ', :org), '{"statut": "autorise"}'::jsonb, 'un poste à jour vend');
select is((select jsonb_build_array(version, name) from stations where id = :poste), '["0.1.15", "Comptoir"]'::jsonb, 'il est enregistré');
reset role;
update platform_status set minimum_station_version = '0.1.20';
select tests.en_tant_que('00000001-0000-4000-8000-000000000003');
select is(public.poste_signaler(:poste, '0.1.15', null, :org), '{"statut": "mise_a_jour", "versionMinimale": "0.1.20"}'::jsonb,
  'trop ancien : mise à jour obligatoire');
select is(public.poste_signaler(:poste, '0.10.0', null, :org), '{"statut": "autorise"}'::jsonb, 'les versions se comparent nombre par nombre');
reset role;
update stations set revoked_at = now(), revoke_reason = 'Poste volé' where id = :poste;
select tests.en_tant_que('00000001-0000-4000-8000-000000000003');
select is(public.poste_signaler(:poste, '0.10.0', null, :org), '{"statut": "revoque", "motif": "Poste volé"}'::jsonb, 'un poste révoqué ne vend plus');


-- Profile pictures: written under one's own id only.
select lives_ok($$insert into storage.objects (bucket_id, name) values ('avatars', '00000001-0000-4000-8000-000000000003/photo.png')$$,
  'une photo sous son propre identifiant');
select throws_ok($$insert into storage.objects (bucket_id, name) values ('avatars', '00000001-0000-4000-8000-000000000001/photo.png')$$,
  '42501', null, 'jamais sous celui d''un autre');

select * from finish();
rollback;
