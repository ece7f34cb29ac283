import assert from 'node:assert/strict';
import { after, before, beforeEach, test } from 'node:test';
import type { SupabaseClient } from '@supabase/supabase-js';
import { caissiere, connecte, DEMO, demarrerServiceEssai, personnel, proprietaire, voisin, type ServiceEssai } from './aide.ts';

let service: ServiceEssai;
before(async () => {
  service = await demarrerServiceEssai();
});
after(() => service.arreter());
beforeEach(() => service.reinitialiser());

const ORG = { p_org: DEMO.organisation };
const VOISINE = { p_org: DEMO.organisationVoisine };

async function pointManuel(c: SupabaseClient, org: Record<string, string> = ORG) {
  assert.equal((await c.rpc('create_workspace_backup', { ...org, p_origin: 'manual' })).error, null);
  const { data } = await c.from('backups').select('id, created_at, origin, scope_label, size_bytes, counts, document').order('created_at', { ascending: false }).limit(1).single();
  return data!;
}

async function restaurer(c: SupabaseClient, document: unknown, mode: string, org: Record<string, string> = ORG) {
  const { data, error } = await c.rpc('restore_workspace_backup', { p_document: document, ...org, p_mode: mode });
  assert.equal(error, null, error?.message);
  const tables = data.tables as Record<string, { inserted: number; skipped: number }>;
  const total = (k: 'inserted' | 'skipped') => Object.values(tables).reduce((s, t) => s + t[k], 0);
  return { tables, inserted: total('inserted'), skipped: total('skipped') };
}

test('un point manuel : document de l’espace avec ses comptes, listé sans document ; droits et origine vérifiés', async () => {
  const awa = await connecte(service, proprietaire);
  const point = await pointManuel(awa);
  assert.equal(point.origin, 'manual');
  assert.equal(point.scope_label, 'Maquis Le Baobab');
  const doc = point.document;
  assert.deepEqual([doc.app, doc.schemaVersion, doc.kind, doc.scope, doc.account], ['Quillmark', 2, 'backup', { kind: 'org', label: 'Maquis Le Baobab' }, { email: proprietaire.email }]);
  assert.equal(doc.counts.products, 40);
  assert.equal(doc.data.products.length, 40);
  assert.ok(doc.data.menu_option_groups.length > 0 && doc.data.resto_prep_zones.length > 0);
  assert.equal(doc.data.business_profiles.length, 0, 'le profil personnel n’est pas une donnée de l’organisation');
  assert.equal(doc.data.backups, undefined);
  assert.equal(point.size_bytes, Buffer.byteLength(JSON.stringify(doc)));

  const clarisse = await connecte(service, caissiere);
  assert.equal((await clarisse.rpc('create_workspace_backup', { ...ORG, p_origin: 'manual' })).error?.code, '42501');
  assert.equal((await clarisse.rpc('restore_workspace_backup', { p_document: doc, ...ORG, p_mode: 'merge' })).error?.code, '42501');
  assert.equal((await awa.rpc('create_workspace_backup', { ...ORG, p_origin: 'pre_restore' })).error?.message, 'Origine de sauvegarde inconnue.');
});

test('fusion dans le même espace : seul ce qui manque revient, et une seconde fusion n’ajoute rien', async () => {
  const awa = await connecte(service, proprietaire);
  const { document } = await pointManuel(awa);
  const client = document.data.clients.find((c: { id: string }) => c.id === DEMO.clientHotel);
  assert.ok(client);
  // A client without sales or payments, removed after the point.
  const { data: seul } = await awa.from('clients').insert({ organization_id: DEMO.organisation, name: 'Client de passage' }).select('id').single();
  const apres = await pointManuel(awa);
  assert.equal((await awa.from('clients').delete().eq('id', seul!.id)).error, null);

  const premiere = await restaurer(awa, apres.document, 'merge');
  assert.deepEqual(premiere.tables.clients, { inserted: 1, skipped: apres.document.data.clients.length - 1 });
  assert.equal(premiere.inserted, 1);
  const seconde = await restaurer(awa, apres.document, 'merge');
  assert.equal(seconde.inserted, 0);
  assert.equal(seconde.skipped, premiere.skipped + 1);
});

test('fusion dans un autre compte : nouvelles clés, références suivies, rien de plus la seconde fois', async () => {
  const awa = await connecte(service, proprietaire);
  const { document } = await pointManuel(awa);
  const marc = await connecte(service, voisin);
  const premiere = await restaurer(marc, document, 'merge', VOISINE);
  assert.equal(premiere.tables.products.inserted, 40);
  assert.equal(premiere.tables.categories.inserted, document.data.categories.length);
  // Settings exist once per workspace: the neighbour keeps its own.
  assert.deepEqual(premiere.tables.workspace_settings, { inserted: 0, skipped: 1 });
  const { data: produits } = await marc.from('products').select('id, name, category:categories(organization_id)').eq('organization_id', DEMO.organisationVoisine);
  assert.equal(produits!.length, 41);
  const copie = produits!.find((p) => p.name === document.data.products[0].name)!;
  assert.notEqual(copie.id, document.data.products[0].id);
  assert.deepEqual(copie.category, { organization_id: DEMO.organisationVoisine });
  // Sales keep their unique client reference: they stay with the shop that made them.
  assert.equal(premiere.tables.pos_sales.inserted, 0);

  const seconde = await restaurer(marc, document, 'merge', VOISINE);
  assert.equal(seconde.inserted, 0);
  // The original shop is untouched.
  assert.equal((await awa.from('products').select('id').eq('organization_id', DEMO.organisation)).data!.length, 40);
});

test('remplacement : un point « Avant restauration » d’abord, puis l’espace exactement comme le document', async () => {
  const awa = await connecte(service, proprietaire);
  const { document } = await pointManuel(awa);
  const { data: nouveau } = await awa.from('products').insert({ organization_id: DEMO.organisation, name: 'Ajout après le point' }).select('id').single();
  const r = await restaurer(awa, document, 'replace');
  assert.equal(r.tables.products.inserted, 40);
  assert.equal(r.skipped, 0);
  assert.equal((await awa.from('products').select('id').eq('id', nouveau!.id)).data!.length, 0);
  const { data: points } = await awa.from('backups').select('origin, counts').order('created_at', { ascending: false });
  assert.deepEqual(points!.map((p) => p.origin).sort(), ['manual', 'pre_restore']);
  assert.equal(points!.find((p) => p.origin === 'pre_restore')!.counts.products, 41);
});

test('changement de portée : une organisation vers un espace personnel perd ses entrepôts, l’inverse le profil personnel', async () => {
  const awa = await connecte(service, proprietaire);
  const { document } = await pointManuel(awa);
  const vers = await restaurer(awa, document, 'merge', {});
  assert.deepEqual(vers.tables.warehouses, { inserted: 0, skipped: document.data.warehouses.length });
  assert.equal(vers.tables.products.inserted, 40);
  const { data: stocks } = await awa.from('stocks').select('warehouse_id').is('organization_id', null).eq('user_id', proprietaire.id);
  assert.ok(stocks!.length > 0 && stocks!.every((s) => s.warehouse_id === null));

  const sandrine = await connecte(service, personnel);
  const perso = await pointManuel(sandrine, {});
  assert.equal(perso.document.scope.kind, 'personal');
  assert.equal(perso.document.data.business_profiles.length, 1);
  const dans = await restaurer(awa, perso.document, 'merge');
  assert.deepEqual(dans.tables.business_profiles, { inserted: 0, skipped: 1 });
  assert.equal(dans.tables.products.inserted, 5);
});

test('un document qui n’est pas une sauvegarde est refusé sans rien toucher', async () => {
  const awa = await connecte(service, proprietaire);
  const avant = (await service.donnees.lignes('products')).length;
  for (const [doc, message] of [
    [{ app: 'Autre', schemaVersion: 2, data: {} }, 'Ce document n\'est pas une sauvegarde Quillmark.'],
    [{ app: 'Quillmark', schemaVersion: 3, data: {} }, 'Sauvegarde en version 3, non prise en charge.'],
    [{ app: 'Quillmark', schemaVersion: 2 }, 'Sauvegarde illisible : les données sont absentes.'],
  ] as const) {
    const { error } = await awa.rpc('restore_workspace_backup', { p_document: doc, ...ORG, p_mode: 'replace' });
    assert.equal(error?.message, message);
  }
  assert.equal((await awa.rpc('restore_workspace_backup', { p_document: { app: 'Quillmark', schemaVersion: 2, data: {} }, ...ORG, p_mode: 'tout' })).error?.message, 'Mode de restauration inconnu.');
  assert.equal((await service.donnees.lignes('products')).length, avant);
  assert.equal((await service.donnees.lignes('backups')).length, 0, 'aucun point de retour pour une restauration refusée');
});

test('programme de sauvegarde : inséré avec la portée, lu, modifié ; un point programmé note son passage et élague', async () => {
  const awa = await connecte(service, proprietaire);
  const vide = await awa.from('backup_settings').select('frequency, retention, last_run_at').eq('organization_id', DEMO.organisation).is('user_id', null).maybeSingle();
  assert.equal(vide.data, null);
  assert.equal((await awa.from('backup_settings').insert({ organization_id: DEMO.organisation, frequency: 'weekly', retention: 1 })).error, null);
  const maj = await awa.from('backup_settings').update({ retention: 1, frequency: 'daily' }).eq('organization_id', DEMO.organisation).is('user_id', null).select('id');
  assert.equal(maj.data!.length, 1);
  for (let i = 0; i < 2; i++) assert.equal((await awa.rpc('create_workspace_backup', { ...ORG, p_origin: 'scheduled' })).error, null);
  await pointManuel(awa);
  const { data: points } = await awa.from('backups').select('origin');
  assert.deepEqual(points!.map((p) => p.origin).sort(), ['manual', 'scheduled']);
  const { data: reglage } = await awa.from('backup_settings').select('frequency, retention, last_run_at').eq('organization_id', DEMO.organisation).single();
  assert.equal(reglage!.frequency, 'daily');
  assert.match(reglage!.last_run_at, /\+00:00$/);
});
