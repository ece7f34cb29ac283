import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { after, before, describe, test } from 'node:test';
import type { SupabaseClient } from '@supabase/supabase-js';
import { caissier, caissiere, connecte, DEMO, demarrerServiceEssai, fermerClients, gerant, type ServiceEssai } from './aide.ts';

const { pouletBraise: POULET, regab: REGAB, alloco: ALLOCO, optionAlloco: OPTION_ALLOCO } = DEMO.produits;
const org = { p_org: DEMO.organisation };

let service: ServiceEssai;
let serveur: SupabaseClient;
before(async () => {
  service = await demarrerServiceEssai();
  serveur = await connecte(service, caissiere);
  assert.equal((await serveur.rpc('open_cash_session', { ...org, p_opening_float: 0 })).error, null);
});
after(async () => {
  await fermerClients();
  await service.arreter();
});

const ok = async <T>(p: PromiseLike<{ data: T; error: { message: string } | null }>): Promise<T> => {
  const { data, error } = await p;
  assert.equal(error, null, error?.message);
  return data;
};
const refus = async (p: PromiseLike<{ error: { message: string } | null }>, message: RegExp) => {
  const { error } = await p;
  assert.match(error?.message ?? '(accepté)', message);
};
const stock = async (produit: string) =>
  Number((await ok(serveur.from('stocks').select('current_quantity').eq('product_id', produit).eq('warehouse_id', DEMO.entrepot).single()))!.current_quantity);
const detail = (id: string) => ok(serveur.rpc('resto_order_detail', { p_order_id: id })) as Promise<{ order: Record<string, unknown>; lines: Record<string, unknown>[] }>;

async function tableLibre(label: string) {
  const plan = await ok(serveur.rpc('resto_floor_plan', org)) as { tables: { id: string; label: string }[] };
  return plan.tables.find((t) => t.label === label)!.id;
}

describe('addition à table', () => {
  test('commande, envoi en cuisine et au bar, gestes, règlement par ligne puis le reste ; stock sorti au règlement', async () => {
    const table = await tableLibre('T1');
    const id = await ok(serveur.rpc('open_resto_order', { ...org, p_table_id: table, p_warehouse_id: DEMO.entrepot })) as string;
    await refus(serveur.rpc('open_resto_order', { ...org, p_table_id: table }), /déjà une addition/);
    await ok(serveur.rpc('add_resto_order_lines', { p_order_id: id, p_lines: [
      { product_id: POULET, quantity: 3, option_ids: [OPTION_ALLOCO], note: ' bien cuit ' },
      { product_id: REGAB, quantity: 2 },
    ] }));
    let d = await detail(id);
    assert.deepEqual(d.lines.map((l) => [l.line_label ?? l.product_name, l.unit_price, l.total_value, l.status, l.note]),
      [['Poulet braisé + Alloco', 6000, 18000, 'saisie', 'bien cuit'], ['Régab 65 cl', 800, 1600, 'saisie', null]]);
    const [poulet, regab] = d.lines.map((l) => l.id as string);

    // Not sent yet: cancelling is allowed, offering is not while a kitchen exists; nothing is payable.
    await refus(serveur.rpc('offrir_ligne_commande', { p_line_id: poulet, p_reason: 'fidèle' }), /Envoyez d'abord/);
    await refus(serveur.rpc('settle_resto_order', { p_order_id: id, p_payment_method: 'cash', p_client_reference: randomUUID() }), /Rien à régler/);

    const etat = await ok(serveur.rpc('resto_envoi_etat', { p_order_id: id })) as { lines: { line_id: string; zone_id: string; course: string; in_kitchen: boolean }[] };
    assert.deepEqual(etat.lines.map((l) => [l.course, l.in_kitchen]), [['plat', false], ['boisson', false]]);
    const envoi = await ok(serveur.rpc('send_prep_tickets', { p_order_id: id, p_lines: etat.lines.map((l) => ({ line_id: l.line_id, course: l.course })), p_hold: [] })) as { sequence: number; tickets: string[] };
    assert.equal(envoi.tickets.length, 2);
    await refus(serveur.rpc('send_prep_tickets', { p_order_id: id, p_lines: [{ line_id: poulet, course: 'plat' }] }), /déjà partie/);
    const tableau = await ok(serveur.rpc('prep_board', { ...org, p_limit: 500 })) as { tickets: { id: string; zone_id: string; sequence: number; status: string; items: { label: string }[] }[] };
    const bons = tableau.tickets.filter((t) => envoi.tickets.includes(t.id));
    assert.deepEqual(bons.map((b) => [b.items[0].label, b.sequence, b.status]).sort(),
      [['Poulet braisé + Alloco', 1, 'sent'], ['Régab 65 cl', 1, 'sent']]);

    // In the kitchen now: no "Annulé", "Offert" needs its reason.
    await refus(serveur.rpc('annuler_ligne_commande', { p_line_id: poulet }), /déjà partie en cuisine/);
    await refus(serveur.rpc('offrir_ligne_commande', { p_line_id: regab, p_reason: '  ' }), /Indiquez pourquoi/);

    // One chicken of three settled by card: 6 000, the line split; sent twice with the same key, held once.
    const avant = { poulet: await stock(POULET), alloco: await stock(ALLOCO), regab: await stock(REGAB) };
    const cle = randomUUID();
    const un = { p_order_id: id, p_lines: [{ line_id: poulet, quantity: 1 }], p_payment_method: 'card', p_amount_paid: 0, p_discount: 0, p_client_reference: cle };
    const premier = await ok(serveur.rpc('settle_resto_order', un)) as Record<string, unknown>;
    assert.deepEqual([premier.total, premier.rejoue, premier.order_status, premier.reste_a_payer], [6000, false, 'ouverte', 13600]);
    const second = await ok(serveur.rpc('settle_resto_order', un)) as Record<string, unknown>;
    assert.deepEqual([second.sale_id, second.receipt_number, second.rejoue], [premier.sale_id, premier.receipt_number, true]);
    assert.equal((await service.donnees.lignes('pos_sales', { client_reference: cle })).length, 1);
    assert.equal(await stock(POULET), avant.poulet - 1);
    assert.equal(await stock(ALLOCO), avant.alloco - 1);
    await refus(serveur.rpc('perdre_ligne_commande', { p_line_id: (await detail(id)).lines.find((l) => l.paid_sale_id)!.id, p_reason: 'renversé' }), /déjà réglée/);

    // The rest in cash: the bill closes, the table is free, the stock of the rest leaves.
    const reste = await ok(serveur.rpc('settle_resto_order', { p_order_id: id, p_payment_method: 'cash', p_amount_paid: 20000, p_discount: 0, p_client_reference: randomUUID() })) as Record<string, unknown>;
    assert.deepEqual([reste.total, reste.change_due, reste.order_status, reste.reste_a_payer], [13600, 6400, 'reglee', 0]);
    d = await detail(id);
    assert.equal(d.order.status, 'reglee');
    assert.ok(d.lines.every((l) => typeof l.receipt_number === 'string'));
    assert.equal(await stock(POULET), avant.poulet - 3);
    assert.equal(await stock(REGAB), avant.regab - 2);
    const plan = await ok(serveur.rpc('resto_floor_plan', org)) as { orders: { table_id: string }[] };
    assert.equal(plan.orders.some((o) => o.table_id === table), false);
  });

  test('services retenus : réclamés une fois ; la passe fait avancer le bon jusqu\'au service', async () => {
    const id = await ok(serveur.rpc('open_resto_order', { ...org, p_table_id: await tableLibre('T2') })) as string;
    await ok(serveur.rpc('add_resto_order_lines', { p_order_id: id, p_lines: [{ product_id: POULET, quantity: 1, option_ids: [OPTION_ALLOCO] }, { product_id: ALLOCO, quantity: 1 }] }));
    const etat = await ok(serveur.rpc('resto_envoi_etat', { p_order_id: id })) as { lines: { line_id: string }[] };
    const [a, b] = etat.lines.map((l) => l.line_id);
    const envoi = await ok(serveur.rpc('send_prep_tickets', { p_order_id: id, p_lines: [{ line_id: a, course: 'plat' }, { line_id: b, course: 'entree' }], p_hold: ['plat'] })) as { tickets: string[] };
    const statuts = async () => Object.fromEntries(((await ok(serveur.rpc('resto_envoi_etat', { p_order_id: id }))) as { tickets: { course: string; status: string }[] }).tickets.map((t) => [t.course, t.status]));
    assert.deepEqual(await statuts(), { entree: 'sent', plat: 'hold' });
    assert.equal(envoi.tickets.length, 2);
    const tenu = ((await ok(serveur.rpc('prep_board', org))) as { tickets: { id: string; order_id: string; status: string; sent_at: string | null }[] }).tickets.find((t) => t.order_id === id && t.status === 'hold')!;
    assert.equal(tenu.sent_at, null);
    await refus(serveur.rpc('advance_prep_ticket', { p_ticket_id: tenu.id, p_status: 'in_progress' }), /réclame/);
    assert.equal(await ok(serveur.rpc('call_next_course', { p_order_id: id, p_course: 'plat' })), 1);
    assert.equal(await ok(serveur.rpc('call_next_course', { p_order_id: id, p_course: 'plat' })), 0);
    const cuisine = await connecte(service, gerant);
    for (const s of ['in_progress', 'ready', 'served']) await ok(cuisine.rpc('advance_prep_ticket', { p_ticket_id: tenu.id, p_status: s }));
    await refus(cuisine.rpc('advance_prep_ticket', { p_ticket_id: tenu.id, p_status: 'cancelled', p_reason: 'x' }), /terminé/);
    const lignes = (await detail(id)).lines;
    assert.equal(lignes.find((l) => l.id === a)!.status, 'servie');
    assert.equal(lignes.find((l) => l.id === b)!.status, 'envoyee');
  });

  test('annulation, transfert, fusion : règles et droits', async () => {
    const [t4, t5, t6] = [await tableLibre('T4'), await tableLibre('T5'), await tableLibre('T6')];
    const a = await ok(serveur.rpc('open_resto_order', { ...org, p_table_id: t4 })) as string;
    const b = await ok(serveur.rpc('open_resto_order', { ...org, p_table_id: t5 })) as string;
    await refus(serveur.rpc('transfer_resto_order', { p_order_id: a, p_table_id: t5 }), /Fusionner/);
    await ok(serveur.rpc('transfer_resto_order', { p_order_id: a, p_table_id: t6, p_user_id: caissier.id }));
    assert.deepEqual([(await detail(a)).order.table_id, (await detail(a)).order.user_id], [t6, caissier.id]);
    await ok(serveur.rpc('add_resto_order_lines', { p_order_id: a, p_lines: [{ product_id: REGAB, quantity: 1 }] }));
    const etat = await ok(serveur.rpc('resto_envoi_etat', { p_order_id: a })) as { lines: { line_id: string }[] };
    await ok(serveur.rpc('send_prep_tickets', { p_order_id: a, p_lines: [{ line_id: etat.lines[0].line_id, course: 'boisson' }] }));
    // Something to settle: a cashier may not cancel, a manager must give the reason.
    await refus(serveur.rpc('annuler_addition', { p_order_id: a, p_reason: 'parti' }), /responsable/);
    const responsable = await connecte(service, gerant);
    await refus(responsable.rpc('annuler_addition', { p_order_id: a }), /motif/);
    await ok(serveur.rpc('merge_resto_orders', { p_source_order_id: a, p_target_order_id: b }));
    assert.equal((await detail(a)).order.status, 'fusionnee');
    assert.equal((await detail(b)).lines.length, 1);
    await ok(responsable.rpc('annuler_addition', { p_order_id: b, p_reason: 'Client parti sans payer' }));
    assert.deepEqual([(await detail(b)).order.status, (await detail(b)).lines[0].status], ['annulee', 'annulee']);
    // Nothing to settle: anyone cancels, reason optional.
    const c = await ok(serveur.rpc('open_resto_order', { ...org })) as string;
    await ok(serveur.rpc('annuler_addition', { p_order_id: c }));
  });
});
