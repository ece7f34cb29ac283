import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { after, before, describe, test } from 'node:test';
import type { SupabaseClient } from '@supabase/supabase-js';
import { caissiere, connecte, DEMO, demarrerServiceEssai, fermerClients, type ServiceEssai } from './aide.ts';

let service: ServiceEssai;
let caisse: SupabaseClient;
before(async () => {
  service = await demarrerServiceEssai();
  caisse = await connecte(service, caissiere);
  await caisse.rpc('open_cash_session', { p_org: DEMO.organisation, p_opening_float: 0 });
});
after(async () => {
  await fermerClients();
  await service.arreter();
});

const vente = (reference: string) => ({
  p_client_reference: reference, p_org: DEMO.organisation, p_payment_method: 'card',
  p_lines: [{ product_id: '00000005-0000-4000-8000-000000000001', quantity: 1, unit_price: 800 }],
});

/** Polls `f` until `ok` holds or `ms` pass; answers the last value. */
async function jusquA<T>(f: () => Promise<T>, ok: (v: T) => boolean, ms: number): Promise<T> {
  const fin = Date.now() + ms;
  let v = await f();
  while (!ok(v) && Date.now() < fin) {
    await new Promise((r) => setTimeout(r, 25));
    v = await f();
  }
  return v;
}

/** The admin endpoint, as a test in another process would use it. */
const admin = (chemin: string, corps?: unknown, jeton = service.reglages.jetonAdmin, methode = corps === undefined ? 'GET' : 'POST') =>
  fetch(`${service.url}/__essai${chemin}`, {
    method: methode, headers: { authorization: `Bearer ${jeton}`, 'content-type': 'application/json' },
    body: corps === undefined ? undefined : JSON.stringify(corps),
  });

describe('injoignable', () => {
  test('connexion refusée, puis le service revient sur le même port', async () => {
    const url = service.url;
    await service.injoignable();
    const { error, status } = await caisse.rpc('record_pos_sale_offline', vente(randomUUID()));
    assert.equal(status, 0);
    assert.match(error!.message, /fetch failed|Failed to fetch/);
    const health = await fetch(`${url}/auth/v1/health`).catch((e: Error) => e);
    assert.equal((health as Error & { cause?: { code: string } }).cause?.code, 'ECONNREFUSED');
    await service.joignable();
    assert.equal(service.url, url);
    assert.equal((await caisse.rpc('platform_public_status')).error, null);
  });

  test('par le point d\'administration, pour une durée', async () => {
    const sante = () => fetch(`${service.url}/auth/v1/health`, { headers: { apikey: service.reglages.clePublique } }).then((r) => r.status, () => 0);
    assert.equal((await admin('/injoignable', { ms: 1500 })).status, 200);
    assert.equal(await jusquA(sante, (s) => s === 0, 1000), 0);
    assert.equal(await jusquA(sante, (s) => s === 200, 10000), 200);
  });
});

test('lenteur : une réponse plus lente que le délai de l\'appelant', async () => {
  service.changerPannes({ lenteur: { ms: 4000, chemin: '/rest/v1/rpc/record_pos_sale_offline' } });
  const reference = randomUUID();
  const { error } = await caisse.rpc('record_pos_sale_offline', vente(reference)).abortSignal(AbortSignal.timeout(300));
  assert.match(error!.message, /abort/i);
  const rapide = await caisse.rpc('platform_public_status').abortSignal(AbortSignal.timeout(3000));
  assert.equal(rapide.error, null);
  service.changerPannes({ lenteur: null });
  // The slow call still ran on the service: the next attempt is a replay.
  assert.equal(await jusquA(async () => (await service.donnees.lignes('pos_sales', { client_reference: reference })).length, (n) => n === 1, 10000), 1);
  const { data } = await caisse.rpc('record_pos_sale_offline', vente(reference));
  assert.equal(data.rejoue, true);
});

test('refus de la prochaine vente, une seule fois, puis lecture des ventes enregistrées', async () => {
  assert.equal((await admin('/pannes', { refusProchaineVente: 'Stock verrouillé pour inventaire.' })).status, 200);
  const premiere = randomUUID(), seconde = randomUUID();
  const refus = await caisse.rpc('record_pos_sale_offline', vente(premiere));
  assert.equal(refus.error?.code, 'P0001');
  assert.equal(refus.error?.message, 'Stock verrouillé pour inventaire.');
  assert.equal((await caisse.rpc('record_pos_sale_offline', vente(seconde))).error, null);
  const ventes = await (await admin(`/ventes?reference=${seconde}`)).json();
  assert.equal(ventes.length, 1);
  assert.equal(ventes[0].items.length, 1);
  assert.equal((await (await admin(`/ventes?reference=${premiere}`)).json()).length, 0);
});

test('maintenance, poste révoqué, mise à jour obligatoire', async () => {
  const poste = randomUUID();
  const signaler = async (version: string) => (await caisse.rpc('poste_signaler', { p_poste: poste, p_version: version, p_nom: 'Comptoir 1', p_org: DEMO.organisation })).data;
  assert.deepEqual(await signaler('1.2.0'), { statut: 'autorise' });

  await admin('/pannes', { maintenance: { message: 'Migration en cours.' }, versionMinimale: '1.10.0' });
  const { data: etat } = await caisse.rpc('platform_public_status');
  assert.equal(etat.maintenance, true);
  assert.equal(etat.maintenanceMessage, 'Migration en cours.');
  assert.deepEqual(await signaler('1.9.3'), { statut: 'mise_a_jour', versionMinimale: '1.10.0' });
  assert.deepEqual(await signaler('1.10.0'), { statut: 'autorise' });

  await admin('/pannes', { posteRevoque: { motif: 'Poste volé', poste } });
  assert.deepEqual(await signaler('1.10.0'), { statut: 'revoque', motif: 'Poste volé' });
  const postes = await (await admin('/postes')).json();
  assert.equal(postes.find((p: { id: string }) => p.id === poste).nom, 'Comptoir 1');

  await admin('/pannes', undefined, service.reglages.jetonAdmin, 'DELETE');
  assert.equal((await caisse.rpc('platform_public_status')).data.maintenance, false);
  assert.deepEqual(await signaler('0.1.0'), { statut: 'autorise' });
});

test('le point d\'administration exige son jeton', async () => {
  for (const jeton of ['', 'faux', service.reglages.clePublique]) {
    assert.equal((await admin('/pannes', { maintenance: true }, jeton)).status, 401);
  }
  assert.equal((await caisse.rpc('platform_public_status')).data.maintenance, false);
});
