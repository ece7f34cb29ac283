// Money and stock by the till's rules, from the cases the till's own tests read; cash received on
// a client account during a session is in that session's drawer.
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { after, before, test } from 'node:test';
import type { SupabaseClient } from '@supabase/supabase-js';
import { caissiere, connecte, DEMO, demarrerServiceEssai, gerant, type ServiceEssai } from './aide.ts';

const cas = JSON.parse(readFileSync(new URL('../../tests/cas/montants-et-stock.json', import.meta.url), 'utf8')) as {
  totaux: { cas: string; lignes: [number, number][]; remise: number; sousTotal: number; total: number }[];
  effetStock: { cas: string; quantite: number; options: { effet: string; facteur: number; lie: string | null }[]; attendu: Record<string, number> }[];
};

const org = DEMO.organisation;
let service: ServiceEssai;
let caisse: SupabaseClient;
before(async () => {
  service = await demarrerServiceEssai();
  caisse = await connecte(service, caissiere);
  assert.equal((await caisse.rpc('open_cash_session', { p_org: org, p_opening_float: 20000 })).error, null);
});
after(() => service.arreter());

/** A product of the demo shop with `stock` in the main warehouse (none tracked when null). */
async function produit(nom: string, stock: number | null): Promise<string> {
  const id = randomUUID();
  await service.donnees.inserer('products', { id, organization_id: org, user_id: DEMO.comptes.proprietaire.id, name: nom, unit: 'pièce', unit_price: 1, tracks_stock: stock !== null });
  if (stock !== null) await service.donnees.inserer('stocks', { organization_id: org, product_id: id, warehouse_id: DEMO.entrepot, current_quantity: stock });
  return id;
}

const stock = async (id: string) => {
  const { data } = await caisse.from('stocks').select('current_quantity').eq('product_id', id).eq('warehouse_id', DEMO.entrepot).single();
  return Number(data!.current_quantity);
};

const vendre = (lignes: Record<string, unknown>[], extra: Record<string, unknown> = {}) => caisse.rpc('record_pos_sale_offline', {
  p_client_reference: randomUUID(), p_org: org, p_lines: lignes, p_payment_method: 'card', p_amount_paid: 0, p_discount: 0, ...extra,
});

test('totaux : la somme des lignes arrondie au centime, comme au comptoir', async () => {
  const article = await produit('Article au poids', null);
  for (const c of cas.totaux) {
    const { data, error } = await vendre(c.lignes.map(([quantity, unit_price]) => ({ product_id: article, quantity, unit_price })), { p_discount: c.remise });
    assert.equal(error, null, c.cas);
    const { data: vente } = await caisse.from('pos_sales').select('subtotal, total').eq('id', data.sale_id).single();
    assert.deepEqual([vente!.subtotal, vente!.total, data.total], [c.sousTotal, c.total, c.total], c.cas);
  }
});

test('effet des options sur le stock, comme au comptoir', async () => {
  for (const c of cas.effetStock) {
    const ids: Record<string, string> = { produit: await produit(`Plat (${c.cas})`, 100), 'lie-a': await produit('Accompagnement A', 100), 'lie-b': await produit('Accompagnement B', 100) };
    const options = await Promise.all(c.options.map(async (o, i) => {
      const groupe = await service.donnees.inserer('menu_option_groups', {
        id: randomUUID(), organization_id: org, product_id: ids.produit, name: `Groupe ${i}`, selection_kind: 'one', max_select: 1, stock_effect: o.effet, position: i,
      });
      return (await service.donnees.inserer('menu_options', {
        id: randomUUID(), organization_id: org, group_id: groupe.id, name: `Option ${i}`, quantity_factor: o.facteur, linked_product_id: o.lie ? ids[o.lie] : null,
      })).id;
    }));
    const { error } = await vendre([{ product_id: ids.produit, quantity: c.quantite, unit_price: 1000, option_ids: options }]);
    assert.equal(error, null, c.cas);
    const sorti: Record<string, number> = {};
    for (const [nom, id] of Object.entries(ids)) {
      const q = 100 - (await stock(id));
      if (q !== 0) sorti[nom] = q;
    }
    assert.deepEqual(sorti, c.attendu, c.cas);
  }
});

test('un règlement client en espèces pendant la caisse est attendu dans le tiroir ; annulé, il ne l\'est plus', async () => {
  const { data: session } = await caisse.from('cash_register_sessions').select('id').eq('user_id', caissiere.id).eq('status', 'open').single();
  const attendu = async () => (await caisse.rpc('cash_session_report', { p_session_id: session!.id })).data.expected_cash as number;
  const avant = await attendu();
  const regler = (p_amount: number, p_method: string) =>
    caisse.rpc('record_client_payment', { p_client_id: DEMO.clientHotel, p_amount, p_method, p_org: org });
  assert.equal((await regler(1000, 'cash')).error, null);
  assert.equal((await regler(700, 'mobile_money')).error, null);
  assert.equal(await attendu(), avant + 1000);

  const { data: reglement } = await caisse.from('client_payments').select('id').eq('client_id', DEMO.clientHotel).eq('amount', 1000).single();
  const responsable = await connecte(service, gerant);
  assert.equal((await responsable.rpc('cancel_client_payment', { p_payment_id: reglement!.id })).error, null);
  assert.equal(await attendu(), avant);

  // The manager has no till open: a payment they take is in nobody's drawer.
  assert.equal((await responsable.rpc('record_client_payment', { p_client_id: DEMO.clientHotel, p_amount: 3000, p_method: 'cash', p_org: org })).error, null);
  assert.equal(await attendu(), avant);
  assert.equal((await caisse.rpc('close_cash_session', { p_session_id: session!.id, p_counted: avant })).error, null);
  const { data: fiche } = await caisse.from('cash_register_sessions').select('expected_cash, variance').eq('id', session!.id).single();
  assert.deepEqual(fiche, { expected_cash: avant, variance: 0 });
});
