import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { after, before, beforeEach, describe, test } from 'node:test';
import type { SupabaseClient } from '@supabase/supabase-js';
import { caissiere, connecte, DEMO, demarrerServiceEssai, fermerClients, gerant, jourBoutique, personnel, type ServiceEssai } from './aide.ts';
import { DEMO_STOCK } from '../src/index.ts';

const { regab: REGAB, casierRegab: CASIER_REGAB } = DEMO.produits;
const ORG = DEMO.organisation;
const CASTEL = '00000005-0000-4000-8000-000000000002';

let service: ServiceEssai;
let chef: SupabaseClient;
let caisse: SupabaseClient;
before(async () => {
  service = await demarrerServiceEssai();
});
beforeEach(async () => {
  await fermerClients();
  service.reinitialiser();
  chef = await connecte(service, gerant);
  caisse = await connecte(service, caissiere);
});
after(async () => {
  await fermerClients();
  await service.arreter();
});

const stock = async (produit: string, entrepot = DEMO.entrepot) => {
  const { data } = await chef.from('stocks').select('current_quantity').eq('product_id', produit).eq('warehouse_id', entrepot).maybeSingle();
  return Number(data?.current_quantity ?? 0);
};

async function vendre(produit: string, quantite: number) {
  await caisse.rpc('open_cash_session', { p_org: ORG, p_opening_float: 0 });
  const { error } = await caisse.rpc('record_pos_sale_offline', {
    p_client_reference: randomUUID(), p_org: ORG, p_payment_method: 'card', p_lines: [{ product_id: produit, quantity: quantite, unit_price: 800 }],
  });
  assert.equal(error, null);
}

describe('apply_stock_correction', () => {
  test('fixe le stock et trace l’écart ; le même nombre ne trace rien', async () => {
    await chef.rpc('apply_stock_correction', { p_product_id: REGAB, p_new_quantity: 12, p_org: ORG, p_warehouse_id: DEMO.entrepot });
    const { error } = await chef.rpc('apply_stock_correction', { p_product_id: REGAB, p_new_quantity: 9, p_note: ' casse ', p_org: ORG, p_warehouse_id: DEMO.entrepot });
    assert.equal(error, null);
    assert.equal(await stock(REGAB), 9);
    const mouvements = async () => (await service.donnees.lignes('stock_movements', { product_id: REGAB, kind: 'correction' }))
      .sort((a, b) => String(a.created_at).localeCompare(String(b.created_at)));
    assert.deepEqual((await mouvements()).map((m) => [m.quantity, m.note]), [[-228, null], [-3, 'casse']]);
    await chef.rpc('apply_stock_correction', { p_product_id: REGAB, p_new_quantity: 9, p_org: ORG, p_warehouse_id: DEMO.entrepot });
    assert.equal((await mouvements()).length, 2);
    await chef.rpc('apply_stock_correction', { p_product_id: REGAB, p_new_quantity: 0.125, p_org: ORG, p_warehouse_id: DEMO.entrepot });
    assert.equal(await stock(REGAB), 0.125);
  });

  test('refus : rôle, entrepôt manquant, quantité négative', async () => {
    const cas: [SupabaseClient, Record<string, unknown>, string][] = [
      [caisse, { p_warehouse_id: DEMO.entrepot }, 'Votre rôle ne permet pas de corriger le stock.'],
      [chef, {}, "Choisissez l'entrepôt à corriger."],
      [chef, { p_warehouse_id: DEMO.entrepot, p_new_quantity: -1 }, 'La quantité ne peut pas être négative.'],
    ];
    for (const [qui, args, message] of cas) {
      const { error } = await qui.rpc('apply_stock_correction', { p_product_id: REGAB, p_new_quantity: 3, p_org: ORG, ...args });
      assert.equal(error?.message, message);
    }
    assert.equal(await stock(REGAB), 240);
  });
});

describe('stock counts', () => {
  async function ouvrir() {
    const { error } = await chef.rpc('open_stock_count', { p_org: ORG, p_warehouse_id: DEMO.entrepot, p_label: 'Fin de mois' });
    assert.equal(error, null);
    const { data } = await chef.from('stock_counts').select('id, label, warehouses(name)').eq('status', 'open').single();
    return data!;
  }

  test('un seul comptage ouvert ; une vente après le comptage donne une divergence, acceptée ensuite', async () => {
    const comptage = await ouvrir();
    assert.equal((comptage.warehouses as unknown as { name: string }).name, 'Dépôt principal');
    const double = await chef.rpc('open_stock_count', { p_org: ORG, p_warehouse_id: DEMO.entrepot });
    assert.equal(double.error?.message, 'Un comptage est déjà en cours dans cet espace.');

    assert.equal((await chef.rpc('save_stock_count_line', { p_count_id: comptage.id, p_product_id: REGAB, p_counted: 230 })).data, 240);
    await chef.rpc('save_stock_count_line', { p_count_id: comptage.id, p_product_id: CASTEL, p_counted: 175 });
    await vendre(REGAB, 4);
    const premier = await chef.rpc('apply_stock_count', { p_count_id: comptage.id, p_produits_acceptes: [] });
    assert.deepEqual(premier.data, { status: 'divergence', lignes: [{ product_id: REGAB, theorique: 240, actuel: 236, compte: 230 }] });
    assert.equal(await stock(CASTEL), 180);

    const second = await chef.rpc('apply_stock_count', { p_count_id: comptage.id, p_produits_acceptes: [REGAB] });
    assert.deepEqual(second.data, { status: 'applied', lignes: 2 });
    assert.deepEqual([await stock(REGAB), await stock(CASTEL)], [230, 175]);
    const rejeu = await chef.rpc('apply_stock_count', { p_count_id: comptage.id, p_produits_acceptes: [] });
    assert.equal(rejeu.error?.message, "Ce comptage n'est plus ouvert.");
  });

  test('une ligne recomptée remplace l’ancienne, se retire, et l’abandon ne touche pas le stock', async () => {
    const comptage = await ouvrir();
    await chef.rpc('save_stock_count_line', { p_count_id: comptage.id, p_product_id: REGAB, p_counted: 1 });
    await chef.rpc('save_stock_count_line', { p_count_id: comptage.id, p_product_id: REGAB, p_counted: 2.5 });
    const lignes = async () => (await chef.from('stock_count_lines').select('product_id, counted_quantity, products(name)').eq('count_id', comptage.id)).data!;
    assert.deepEqual((await lignes()).map((l) => l.counted_quantity), [2.5]);
    await chef.rpc('delete_stock_count_line', { p_count_id: comptage.id, p_product_id: REGAB });
    assert.deepEqual(await lignes(), []);
    await chef.rpc('save_stock_count_line', { p_count_id: comptage.id, p_product_id: REGAB, p_counted: 0 });
    assert.equal((await chef.rpc('cancel_stock_count', { p_count_id: comptage.id })).error, null);
    assert.equal(await stock(REGAB), 240);
    const refus = await caisse.rpc('save_stock_count_line', { p_count_id: comptage.id, p_product_id: REGAB, p_counted: 1 });
    assert.equal(refus.error?.message, 'Votre rôle ne permet pas de compter le stock.');
  });
});

describe('record_supply', () => {
  test('un casier entre 12 unités au prix d’une unité ; le nouveau fournisseur est créé une fois', async () => {
    const ligne = { p_product_id: REGAB, p_quantity: 0, p_packaging_id: CASIER_REGAB, p_packaging_count: 1, p_packaging_price: 6000, p_supplier_name: 'Dépôt Akanda', p_org: ORG, p_warehouse_id: DEMO.entrepot };
    assert.equal((await chef.rpc('record_supply', ligne)).error, null);
    assert.equal(await stock(REGAB), 252);
    await chef.rpc('record_supply', { ...ligne, p_supplier_name: 'dépôt akanda' });
    const { data: fournisseurs } = await chef.from('suppliers').select('name').eq('name', 'Dépôt Akanda');
    assert.equal(fournisseurs!.length, 1);
    const { data: produit } = await chef.from('products').select('cost_price, average_cost').eq('id', REGAB).single();
    assert.equal(produit!.cost_price, 500);
    assert.ok(produit!.average_cost < 550 && produit!.average_cost > 500);
  });

  test('refus par ligne, lot exigé pour un produit suivi par lot', async () => {
    const base = { p_org: ORG, p_warehouse_id: DEMO.entrepot };
    const cas: [Record<string, unknown>, string][] = [
      [{ p_product_id: REGAB, p_quantity: 0, p_unit_price: 500 }, 'La quantité reçue doit être strictement positive.'],
      [{ p_product_id: REGAB, p_quantity: 2 }, "Le prix d'achat est obligatoire."],
      [{ p_product_id: REGAB, p_quantity: 2, p_unit_price: -1 }, "Le prix d'achat ne peut pas être négatif."],
      [{ p_product_id: DEMO_STOCK.vinBordeaux, p_quantity: 6, p_unit_price: 8000 }, 'Ce produit suit ses lots : indiquez le numéro de lot reçu.'],
    ];
    for (const [args, message] of cas) assert.equal((await chef.rpc('record_supply', { ...base, ...args })).error?.message, message);
    await chef.rpc('record_supply', { ...base, p_product_id: DEMO_STOCK.vinBordeaux, p_quantity: 6, p_unit_price: 8000, p_lot_number: 'BX-23', p_expires_on: '2030-01-01' });
    assert.equal(await stock(DEMO_STOCK.vinBordeaux), 30);
    assert.ok((await service.donnees.lignes('lots', { lot_number: 'BX-23' })).some((l) => l.quantity === 6 && l.expires_on === '2030-01-01'));
  });

  test('l’espace personnel reçoit sans entrepôt', async () => {
    const perso = await connecte(service, personnel);
    const savon = '00000011-0000-4000-8000-000000000001';
    assert.equal((await perso.rpc('record_supply', { p_product_id: savon, p_quantity: 10, p_unit_price: 300 })).error, null);
    const { data } = await perso.from('stocks').select('current_quantity').eq('product_id', savon).single();
    assert.equal(data!.current_quantity, 50);
  });
});

describe('purchase orders', () => {
  test('une réception partielle laisse le reliquat, la suivante solde la commande', async () => {
    const id = DEMO_STOCK.commandes.envoyee;
    const { data: lignes } = await chef.from('purchase_order_lines').select('id, product_id, quantity_ordered').eq('order_id', id).order('created_at');
    const regab = lignes!.find((l) => l.product_id === REGAB)!;
    const premier = await chef.rpc('receive_purchase_order', { p_order_id: id, p_lines: [{ line_id: regab.id, quantity: 48, unit_cost: 540 }] });
    assert.deepEqual(premier.data, { lignes_recues: 1, reliquats: 4 });
    assert.equal(await stock(REGAB), 288);
    const { data: commande } = await chef.from('purchase_orders').select('status, lignes:purchase_order_lines(quantity_ordered, quantity_received)').eq('id', id).single();
    assert.equal(commande!.status, 'partial');
    const reste = lignes!.map((l) => ({ line_id: l.id, quantity: l.id === regab.id ? 48 : Number(l.quantity_ordered) }));
    const second = await chef.rpc('receive_purchase_order', { p_order_id: id, p_lines: reste });
    assert.deepEqual(second.data, { lignes_recues: 4, reliquats: 0 });
    const fini = await chef.rpc('receive_purchase_order', { p_order_id: id, p_lines: reste });
    assert.equal(fini.error?.message, "Cette commande n'attend plus de marchandise.");
  });

  test('la caissière ne réceptionne pas ; une ligne d’une autre commande est refusée', async () => {
    const { data: autre } = await chef.from('purchase_order_lines').select('id').eq('order_id', DEMO_STOCK.commandes.partielle).limit(1).single();
    const r = await chef.rpc('receive_purchase_order', { p_order_id: DEMO_STOCK.commandes.envoyee, p_lines: [{ line_id: autre!.id, quantity: 1 }] });
    assert.equal(r.error?.message, "Cette ligne n'appartient pas à la commande.");
    const c = await caisse.rpc('receive_purchase_order', { p_order_id: DEMO_STOCK.commandes.envoyee, p_lines: [{ line_id: autre!.id, quantity: 1 }] });
    assert.equal(c.error?.code, '42501');
  });
});

describe('stock_activity_summary', () => {
  test('les ventes par jour local sur la fenêtre, avec le dernier jour de vente', async () => {
    await vendre(REGAB, 5);
    const { data, error } = await chef.rpc('stock_activity_summary', { p_org: ORG, p_warehouse: DEMO.entrepot, p_timezone: 'Africa/Libreville', p_window_days: 30 });
    assert.equal(error, null);
    const regab = (data as { productId: string; derniere: string; recentes: { date: string; quantite: number }[] }[]).find((x) => x.productId === REGAB)!;
    const aujourdhui = jourBoutique(service);
    assert.equal(regab.derniere, aujourdhui);
    assert.equal(regab.recentes.at(-1)!.date, aujourdhui);
    assert.ok(regab.recentes.at(-1)!.quantite >= 5);
    assert.ok(regab.recentes.length >= 29 && regab.recentes.length <= 31);
  });
});
