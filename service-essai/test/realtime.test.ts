import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { after, before, test } from 'node:test';
import type { RealtimeChannel, SupabaseClient } from '@supabase/supabase-js';
import { caissiere, connecte, fermerClients, DEMO, demarrerServiceEssai, gerant, voisin, type ServiceEssai } from './aide.ts';

let service: ServiceEssai;
before(async () => { service = await demarrerServiceEssai(); });
after(async () => {
  await fermerClients();
  await service.arreter();
});

type Evenement = { eventType: string; table: string; new: Record<string, unknown>; old: Record<string, unknown> };

/** Subscribes like the till's windows: one channel, every event of each table, filtered on the scope. */
async function abonner(c: SupabaseClient, nom: string, tables: string[], filtre?: string) {
  const recus: Evenement[] = [];
  let canal: RealtimeChannel = c.channel(nom);
  for (const table of tables) {
    canal = canal.on('postgres_changes' as never, { event: '*', schema: 'public', table, ...(filtre ? { filter: filtre } : {}) }, (e: Evenement) => recus.push(e));
  }
  await new Promise<void>((resoudre, rejeter) => canal.subscribe((etat, err) => {
    if (etat === 'SUBSCRIBED') resoudre();
    else if (etat !== 'CLOSED') rejeter(new Error(`${etat} ${err?.message ?? ''}`));
  }));
  return { recus, canal };
}

const attendreQue = async (condition: () => boolean, ms = 10000) => {
  const fin = Date.now() + ms;
  while (!condition() && Date.now() < fin) await new Promise((r) => setTimeout(r, 20));
};

test('un changement atteint le canal abonné, et seulement les canaux qui voient la ligne', async () => {
  const g = await connecte(service, gerant);
  const salle = await abonner(g, `poste-salle:${DEMO.organisation}`, ['resto_tables', 'resto_orders', 'resto_order_lines'], `organization_id=eq.${DEMO.organisation}`);
  const v = await connecte(service, voisin);
  const etranger = await abonner(v, 'poste-espion', ['resto_tables', 'stocks']);

  const { data: table } = await g.from('resto_tables').select('id, seats').eq('label', 'T1').single();
  assert.equal((await g.from('resto_tables').update({ seats: 8 }).eq('id', table!.id)).error, null);
  await attendreQue(() => salle.recus.length > 0);
  assert.equal(salle.recus.length, 1);
  assert.equal(salle.recus[0].eventType, 'UPDATE');
  assert.equal(salle.recus[0].table, 'resto_tables');
  assert.equal(salle.recus[0].new.seats, 8);
  assert.deepEqual(salle.recus[0].old, {}, 'no old values with the default replica identity');

  const caisse = await connecte(service, caissiere);
  const stock = await abonner(caisse, `poste-addition:${DEMO.organisation}`, ['stocks'], `organization_id=eq.${DEMO.organisation}`);
  await caisse.rpc('open_cash_session', { p_org: DEMO.organisation, p_opening_float: 0 });
  await caisse.rpc('record_pos_sale_offline', {
    p_client_reference: randomUUID(), p_org: DEMO.organisation, p_payment_method: 'card',
    p_lines: [{ product_id: '00000005-0000-4000-8000-000000000001', quantity: 1, unit_price: 800 }],
  });
  await attendreQue(() => stock.recus.length > 0);
  assert.deepEqual(stock.recus.map((e) => [e.eventType, e.table, e.new.product_id]), [['UPDATE', 'stocks', '00000005-0000-4000-8000-000000000001']]);
  // A later change the neighbour does see: anything sent to it before would have come first.
  assert.equal((await v.from('resto_tables').insert({ organization_id: DEMO.organisationVoisine, label: 'V1' })).error, null);
  await attendreQue(() => etranger.recus.length > 0);
  assert.deepEqual(etranger.recus.map((e) => [e.table, e.new.organization_id]), [['resto_tables', DEMO.organisationVoisine]]);
  for (const c of [g, caisse, v]) await c.removeAllChannels();
});

test('les battements de cœur reçoivent une réponse', async () => {
  const c = await connecte(service, caissiere);
  await abonner(c, 'poste-veille-bons', ['resto_prep_tickets'], `organization_id=eq.${DEMO.organisation}`);
  const rt = c.realtime as unknown as { sendHeartbeat: () => Promise<void>; pendingHeartbeatRef: string | null };
  await rt.sendHeartbeat();
  await attendreQue(() => rt.pendingHeartbeatRef === null, 2000);
  assert.equal(rt.pendingHeartbeatRef, null);
  await c.removeAllChannels();
});

test('une table inconnue refuse l\'abonnement', async () => {
  const c = await connecte(service, caissiere);
  await assert.rejects(abonner(c, 'poste-x', ['inconnue']), /CHANNEL_ERROR/);
  await c.removeAllChannels();
});

test('une suppression atteint tous les canaux de la table, filtre et organisation ignorés, avec la clé seulement', async () => {
  const g = await connecte(service, gerant);
  const v = await connecte(service, voisin);
  const salle = await abonner(g, `poste-salle:${DEMO.organisation}`, ['resto_tables'], `organization_id=eq.${DEMO.organisation}`);
  const voisine = await abonner(v, `poste-salle:${DEMO.organisationVoisine}`, ['resto_tables'], `organization_id=eq.${DEMO.organisationVoisine}`);
  const { data: table, error } = await g.from('resto_tables').insert({ organization_id: DEMO.organisation, label: 'T-éphémère' }).select('id').single();
  assert.equal(error, null);
  assert.equal((await g.from('resto_tables').delete().eq('id', table!.id)).error, null);
  await attendreQue(() => salle.recus.length >= 2 && voisine.recus.length >= 1);
  assert.deepEqual(salle.recus.map((e) => e.eventType), ['INSERT', 'DELETE']);
  assert.deepEqual(voisine.recus.map((e) => [e.eventType, e.old, e.new]), [['DELETE', { id: table!.id }, {}]]);
  assert.deepEqual(salle.recus[1].old, { id: table!.id });
  for (const c of [g, v]) await c.removeAllChannels();
});

test('chaque changement validé arrive une fois, dans l\'ordre des validations, même une ligne trop grande pour un avis', async () => {
  const g = await connecte(service, gerant);
  const salle = await abonner(g, `poste-salle:${DEMO.organisation}`, ['resto_tables'], `organization_id=eq.${DEMO.organisation}`);
  const { data } = await g.from('resto_tables').select('id').eq('organization_id', DEMO.organisation).order('label').limit(2);
  const [a, b] = data!.map((t) => t.id as string);
  // The first transaction to write commits last; the second sets one row to 3, 4, then 3 again.
  const lente = await service.pg!.pool.connect();
  const vive = await service.pg!.pool.connect();
  try {
    await lente.query('begin');
    await lente.query('update public.resto_tables set seats = 10 where id = $1', [a]);
    await vive.query('begin');
    for (const n of [3, 4, 3]) await vive.query('update public.resto_tables set seats = $2 where id = $1', [b, n]);
    await vive.query('commit');
    await lente.query('commit');
  } finally {
    lente.release();
    vive.release();
  }
  const libelle = 'T'.repeat(9000);
  assert.equal((await g.from('resto_tables').update({ label: libelle, seats: 6 }).eq('id', a)).error, null);
  await attendreQue(() => salle.recus.length >= 5);
  assert.deepEqual(salle.recus.map((e) => [e.new.id, e.new.seats]), [[b, 3], [b, 4], [b, 3], [a, 10], [a, 6]]);
  assert.equal(salle.recus[4].new.label, libelle);
  await g.removeAllChannels();
});
