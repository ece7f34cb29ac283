// The tests' own way to the data: rows read and written as the database's owner, and no name that
// is not a table's or a column's reaching the database.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { caissiere, connecte, DEMO, demarrerServiceEssai, type ServiceEssai } from './aide.ts';

let service: ServiceEssai;
before(async () => { service = await demarrerServiceEssai(); });
after(() => service.arreter());

test('lire, écrire, modifier et supprimer par égalité, avec les valeurs par défaut de la table', async () => {
  const d = service.donnees;
  const org = DEMO.organisation;
  const t = await d.inserer('resto_tables', { organization_id: org, label: 'T-essai' });
  assert.deepEqual([typeof t.id, t.seats, t.is_active, t.room_id], ['string', 4, true, null]);
  assert.deepEqual((await d.lignes('resto_tables', { organization_id: org, label: 'T-essai' })).map((l) => l.seats), [4]);
  assert.deepEqual((await d.lignes('resto_tables', { id: t.id, seats: '4' })).length, 1, 'comparé comme la colonne');
  assert.deepEqual((await d.modifier('resto_tables', { id: t.id }, { seats: 6 })).map((l) => l.seats), [6]);
  assert.deepEqual(await d.modifier('resto_tables', { id: DEMO.organisationVoisine }, { seats: 1 }), [], 'aucune ligne visée');
  const perso = await d.lignes('products', { user_id: DEMO.comptes.personnel.id, organization_id: null });
  assert.ok(perso.length > 0 && perso.every((p) => p.organization_id === null), 'null : la colonne est vide');
  assert.equal(await d.supprimer('resto_tables', { id: t.id }), 1);
  assert.deepEqual(await d.lignes('resto_tables', { id: t.id }), []);
});

test('une table ou une colonne inconnue est refusée, sans rien écrire', async () => {
  const d = service.donnees;
  const cas: [string, () => Promise<unknown>, RegExp][] = [
    ['table', () => d.lignes('products; drop table products'), /Table inconnue/],
    ['table écrite', () => d.inserer('pg_authid', { rolname: 'x' }), /Table inconnue/],
    ['colonne filtrée', () => d.lignes('products', { 'name" is not null or "id': 'x' }), /Colonne inconnue/],
    ['colonne modifiée', () => d.modifier('products', { id: DEMO.produits.regab }, { 'unit_price" = 0, "name': 'x' }), /Colonne inconnue/],
  ];
  for (const [nom, f, message] of cas) await assert.rejects(f(), message, nom);
  assert.equal((await d.lignes('products', { id: DEMO.produits.regab }))[0]?.name, 'Régab 65 cl');
});

test('un compte créé se connecte et voit son espace', async () => {
  const u = await service.donnees.creerUtilisateur('Nouveau.Caissier@maquis-essai.cm', 'Baobab-Essai-9', 'Nouveau Caissier', { organisation: DEMO.organisation, role: 'cashier' });
  const c = await connecte(service, { ...caissiere, email: 'nouveau.caissier@maquis-essai.cm', motDePasse: 'Baobab-Essai-9' });
  const { data } = await c.from('organization_members').select('organization_id, role').eq('user_id', u.id);
  assert.deepEqual(data, [{ organization_id: DEMO.organisation, role: 'cashier' }]);
  assert.deepEqual((await c.from('profiles').select('full_name').eq('id', u.id)).data, [{ full_name: 'Nouveau Caissier' }]);
});
