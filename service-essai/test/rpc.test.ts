import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { after, before, describe, test } from 'node:test';
import type { SupabaseClient } from '@supabase/supabase-js';
import { caissiere, caissier, connecte, DEMO, demarrerServiceEssai, gerant, jourBoutique, personnel, voisin, type ServiceEssai } from './aide.ts';

const { regab: REGAB, casierRegab: CASIER_REGAB, pouletBraise: POULET, optionAlloco: OPTION_ALLOCO, alloco: ALLOCO } = DEMO.produits;
const HOTEL = DEMO.clientHotel;

let service: ServiceEssai;
let caisse: SupabaseClient;
before(async () => {
  service = await demarrerServiceEssai();
  caisse = await connecte(service, caissiere);
  const { error } = await caisse.rpc('open_cash_session', { p_org: DEMO.organisation, p_opening_float: 20000 });
  assert.equal(error, null);
});
after(() => service.arreter());

const stock = async (c: SupabaseClient, produit: string) => {
  const { data } = await c.from('stocks').select('current_quantity').eq('product_id', produit).eq('warehouse_id', DEMO.entrepot).single();
  return Number(data!.current_quantity);
};

const vente = (reference: string, extra: Record<string, unknown> = {}) => ({
  p_client_reference: reference, p_org: DEMO.organisation, p_sold_at: service.iso(),
  p_lines: [
    { product_id: REGAB, quantity: 2, unit_price: 800 },
    { product_id: REGAB, quantity: 1, unit_price: 9000, packaging_id: CASIER_REGAB },
    { product_id: POULET, quantity: 1, unit_price: 6000, option_ids: [OPTION_ALLOCO], note: ' bien cuit ' },
  ],
  p_payment_method: 'cash', p_amount_paid: 20000, p_discount: 0, ...extra,
});

describe('record_pos_sale_offline', () => {
  test('enregistre, numérote dans la caisse, sort le stock ; le rejeu rend la même vente', async () => {
    const [regab, poulet, alloco] = [await stock(caisse, REGAB), await stock(caisse, POULET), await stock(caisse, ALLOCO)];
    const reference = randomUUID();
    const premier = await caisse.rpc('record_pos_sale_offline', vente(reference));
    assert.equal(premier.error, null);
    assert.equal(premier.data.total, 16600);
    assert.equal(premier.data.change_due, 3400);
    assert.equal(premier.data.rejoue, false);
    // The demo's month holds sessions C0001 to C0031: Clarisse's new one comes next.
    assert.match(premier.data.receipt_number, /^C0032-0001$/);
    assert.equal(await stock(caisse, REGAB), regab - 14);
    assert.equal(await stock(caisse, POULET), poulet - 1);
    assert.equal(await stock(caisse, ALLOCO), alloco - 1);

    const second = await caisse.rpc('record_pos_sale_offline', vente(reference));
    assert.equal(second.error, null);
    assert.deepEqual(second.data, { ...premier.data, rejoue: true });
    assert.equal((await service.donnees.lignes('pos_sales', { client_reference: reference })).length, 1);
    assert.equal(await stock(caisse, REGAB), regab - 14);

    const suivante = await caisse.rpc('record_pos_sale_offline', vente(randomUUID()));
    assert.equal(suivante.data.receipt_number, 'C0032-0002');
  });

  test('refus portant un code, rien d\'enregistré', async () => {
    const cas: [string, Record<string, unknown>, string][] = [
      ['crédit sans client', { p_payment_method: 'credit', p_amount_paid: 0 }, 'Une vente à crédit demande un client.'],
      ['espèces insuffisantes', { p_amount_paid: 100 }, 'Montant reçu insuffisant.'],
      ['remise trop forte', { p_discount: 999999 }, 'Remise invalide.'],
      ['plus que le stock', { p_lines: [{ product_id: REGAB, quantity: 100, unit_price: 9000, packaging_id: CASIER_REGAB }], p_amount_paid: 900000 }, 'Stock insuffisant pour « Régab 65 cl » : '],
      ['article d\'un autre espace', { p_lines: [{ product_id: '00000010-0000-4000-8000-000000000001', quantity: 1, unit_price: 1 }] }, 'Article introuvable dans cet espace.'],
    ];
    for (const [nom, extra, message] of cas) {
      const reference = randomUUID();
      const { error, status } = await caisse.rpc('record_pos_sale_offline', vente(reference, extra));
      assert.equal(error?.code, 'P0001', nom);
      assert.equal(status, 400, nom);
      assert.ok(error?.message.startsWith(message), `${nom} : ${error?.message}`);
      assert.equal((await service.donnees.lignes('pos_sales', { client_reference: reference })).length, 0, nom);
    }
  });

  test('crédit avec client, puis le client le voit dans son solde', async () => {
    const { data, error } = await caisse.rpc('record_pos_sale_offline', vente(randomUUID(), { p_payment_method: 'credit', p_amount_paid: 0, p_client_id: HOTEL }));
    assert.equal(error, null);
    assert.equal(data.change_due, 0);
    const { data: dues } = await caisse.from('pos_sales').select('total').eq('client_id', HOTEL).eq('payment_method', 'credit').eq('status', 'completed');
    assert.equal(dues!.length, 2);
  });

  test('panne « enregistre puis ne répond pas » : la vente existe une fois, le rejeu la rend', async () => {
    service.changerPannes({ silenceApresVente: true });
    const reference = randomUUID();
    const { error, status } = await caisse.rpc('record_pos_sale_offline', vente(reference)).abortSignal(AbortSignal.timeout(500));
    service.changerPannes({ silenceApresVente: false });
    assert.equal(status, 0);
    assert.match(error!.message, /Abort|Timeout/i);
    assert.equal((await service.donnees.lignes('pos_sales', { client_reference: reference })).length, 1);
    const rejeu = await caisse.rpc('record_pos_sale_offline', vente(reference));
    assert.equal(rejeu.data.rejoue, true);
    assert.equal((await service.donnees.lignes('pos_sales', { client_reference: reference })).length, 1);
  });

  test('panne « la prochaine vente sans réponse » : une seule réponse coupée, même pour une vente déjà tenue', async () => {
    const reference = randomUUID();
    assert.equal((await caisse.rpc('record_pos_sale_offline', vente(reference))).error, null);
    service.changerPannes({ silenceProchaineVente: true });
    const coupee = await caisse.rpc('record_pos_sale_offline', vente(reference)).abortSignal(AbortSignal.timeout(500));
    assert.equal(coupee.status, 0);
    const suivante = await caisse.rpc('record_pos_sale_offline', vente(reference)).abortSignal(AbortSignal.timeout(5000));
    assert.equal(suivante.data?.rejoue, true);
    assert.equal((await service.donnees.lignes('pos_sales', { client_reference: reference })).length, 1);
  });

  test('sans caisse ouverte : refus', async () => {
    const junior = await connecte(service, caissier);
    const { error } = await junior.rpc('record_pos_sale_offline', vente(randomUUID()));
    assert.match(error!.message, /Aucune caisse ouverte/);
  });
});

test('annulation : le stock revient ; une caissière sans le droit est refusée', async () => {
  const { data } = await caisse.rpc('record_pos_sale_offline', vente(randomUUID()));
  const refus = await caisse.rpc('void_pos_sale', { p_sale_id: data.sale_id, p_reason: 'Erreur' });
  assert.equal(refus.error?.code, '42501');
  const g = await connecte(service, gerant);
  const avant = await stock(g, REGAB);
  const { error, status } = await g.rpc('void_pos_sale', { p_sale_id: data.sale_id, p_reason: 'Erreur de saisie' });
  assert.equal(error, null);
  assert.equal(status, 204);
  assert.equal(await stock(g, REGAB), avant + 14);
  assert.equal((await g.rpc('void_pos_sale', { p_sale_id: data.sale_id })).error?.message, 'Cette vente est déjà annulée.');
});

test('rapport Z puis clôture de la caisse', async () => {
  const junior = await connecte(service, caissier);
  assert.equal((await junior.rpc('open_cash_session', { p_org: DEMO.organisation, p_opening_float: 10000 })).error, null);
  const doublon = await junior.rpc('open_cash_session', { p_org: DEMO.organisation, p_opening_float: 10000 });
  assert.equal(doublon.error?.code, 'P0001');
  const { data: session } = await junior.from('cash_register_sessions')
    .select('id, code, warehouse_id, opening_float, sale_count, opened_at, warehouse:warehouses(name)')
    .eq('user_id', caissier.id).eq('status', 'open').maybeSingle();
  assert.deepEqual(session!.warehouse, { name: 'Dépôt principal' });
  await junior.rpc('record_pos_sale_offline', vente(randomUUID()));
  await junior.rpc('record_pos_sale_offline', vente(randomUUID(), { p_payment_method: 'mobile_money', p_amount_paid: 0 }));
  const { data: z } = await junior.rpc('cash_session_report', { p_session_id: session!.id });
  assert.deepEqual(
    { ...z, by_payment_method: { ...z.by_payment_method } },
    { opening_float: 10000, cash_sales: 16600, expected_cash: 26600, counted_cash: null, variance: null, sales_total: 33200, sales_count: 2,
      voided_count: 0, voided_total: 0, by_payment_method: { cash: 16600, mobile_money: 16600, card: 0, credit: 0 } },
  );
  assert.equal((await junior.rpc('close_cash_session', { p_session_id: session!.id, p_counted: 26100, p_note: ' billet déchiré ' })).error, null);
  const { data: fiche } = await junior.from('cash_register_sessions').select('closing_counted, expected_cash, variance, totals, closed_at').eq('id', session!.id).single();
  assert.equal(fiche!.variance, -500);
  assert.equal(fiche!.totals.sales_count, 2);
  assert.equal((await junior.rpc('close_cash_session', { p_session_id: session!.id })).error?.message, 'Cette caisse est déjà clôturée.');
});

test('règlements de client : enregistrés, annulés par un responsable seulement', async () => {
  assert.equal((await caisse.rpc('record_client_payment', { p_client_id: HOTEL, p_amount: 0, p_method: 'cash', p_org: DEMO.organisation })).error?.message, 'Le montant doit être positif.');
  assert.equal((await caisse.rpc('record_client_payment', { p_client_id: HOTEL, p_amount: 5000, p_method: 'cash', p_org: DEMO.organisation })).error, null);
  const { data } = await caisse.from('client_payments').select('id, amount').eq('client_id', HOTEL).eq('amount', 5000).single();
  assert.equal((await caisse.rpc('cancel_client_payment', { p_payment_id: data!.id })).error?.code, '42501');
  const g = await connecte(service, gerant);
  assert.equal((await g.rpc('cancel_client_payment', { p_payment_id: data!.id, p_reason: 'Erreur' })).error, null);
});

test('fonctions d\'espace : catalogue, membres, contrôle, comparatif, personnel', async () => {
  const { data: catalogue } = await caisse.rpc('pos_catalogue', { p_org: DEMO.organisation });
  assert.equal(catalogue.length, 40);
  const poulet = catalogue.find((p: { id: string }) => p.id === POULET);
  assert.equal(poulet.option_groups[0].options.length, 4);
  const { data: noms } = await caisse.rpc('org_member_names', { p_org: DEMO.organisation });
  assert.equal(noms.length, 4);
  const etranger = await (await connecte(service, voisin)).rpc('pos_catalogue', { p_org: DEMO.organisation });
  assert.equal(etranger.error?.code, '42501');
  const g = await connecte(service, gerant);
  // The shop's day, not UTC's: in Libreville the next day starts at 23:00 UTC.
  const jour = jourBoutique(service);
  const { data: controle, error } = await g.rpc('pos_control_journal', { p_org: DEMO.organisation, p_from: jour, p_to: jour, p_limit: 50 });
  assert.equal(error, null);
  assert.ok(controle.totaux.annulationsNombre >= 1);
  const { data: equipe } = await g.rpc('pos_staff_comparison', { p_org: DEMO.organisation, p_start: '2000-01-01', p_end: '2100-01-01' });
  assert.ok(equipe.some((r: { user_id: string }) => r.user_id === caissiere.id));
  const perso = await connecte(service, personnel);
  const { data: sien } = await perso.rpc('pos_catalogue', {});
  assert.equal(sien.length, 5);
});

test('création d\'organisation, produit (rejouable) et zone', async () => {
  const perso = await connecte(service, personnel);
  const { data: org, error } = await perso.rpc('create_organization', { p_name: '  Chez   Sandrine ' });
  assert.equal(error, null);
  const { data: nom } = await perso.from('organizations').select('name').eq('id', org).single();
  assert.equal(nom!.name, 'Chez Sandrine');
  const id = randomUUID();
  const produit = { p_product_id: id, p_product: { name: 'Beignets', unit: 'unité', unit_price: 100, cost_price: null, minimum_quantity: 0, barcode: null, tracks_lots: false }, p_initial_quantity: 50, p_org: org };
  assert.equal((await perso.rpc('create_product_with_stock', produit)).error, null);
  assert.match((await perso.rpc('create_product_with_stock', produit)).error!.message, /déjà été créé/);
  const { data: s } = await perso.from('stocks').select('current_quantity').eq('product_id', id).single();
  assert.equal(s!.current_quantity, 50);
  assert.equal((await perso.rpc('save_prep_zone', { p_org: org, p_name: 'Cuisine', p_code: 'cuisine', p_sort_order: 0, p_is_default: true })).error, null);
  assert.equal((await perso.rpc('complete_onboarding', { p_org: org, p_industry: 'restauration', p_main_product_type: 'plats', p_activity_type: 'restaurant', p_modules: { pos: true, restauration: true }, p_equipe: 'seul', p_suivi_lots: false, p_accueil: { salle: true } })).error, null);
});

test('un argument inconnu ou manquant : pas de telle fonction, avec la signature la plus proche en indice', async () => {
  const cas: [string, string, Record<string, unknown>, string, string | null][] = [
    ['argument inconnu', 'open_cash_session', { p_org: DEMO.organisation, p_opening_float: 1, p_warehouse: DEMO.entrepot },
      'Could not find the function public.open_cash_session(p_opening_float, p_org, p_warehouse) in the schema cache',
      'Perhaps you meant to call the function public.open_cash_session(p_opening_float, p_org, p_warehouse_id)'],
    ['argument mal écrit', 'record_client_payment', { p_client: HOTEL, p_amount: 1, p_method: 'cash' },
      'Could not find the function public.record_client_payment(p_amount, p_client, p_method) in the schema cache',
      'Perhaps you meant to call the function public.record_client_payment(p_amount, p_client_id, p_method, p_note, p_org)'],
    ['argument manquant', 'void_pos_sale', {},
      'Could not find the function public.void_pos_sale without parameters in the schema cache', null],
    ['nom mal écrit', 'record_pos_sale_ofline', { p_client_reference: 'x' },
      'Could not find the function public.record_pos_sale_ofline(p_client_reference) in the schema cache',
      'Perhaps you meant to call the function public.record_pos_sale_offline'],
    ['fonction absente', 'fonction_absente', {}, 'Could not find the function public.fonction_absente without parameters in the schema cache', null],
  ];
  for (const [nom, fonction, args, message, indice] of cas) {
    const { error, status } = await caisse.rpc(fonction, args);
    assert.equal(status, 404, nom);
    assert.equal(error?.code, 'PGRST202', nom);
    assert.equal(error?.message, message, nom);
    assert.equal(error?.hint, indice, nom);
  }
  const { error } = await caisse.rpc('void_pos_sale', { p_reason: 'x' });
  assert.equal(error?.details, 'Searched for the function public.void_pos_sale with parameter p_reason or with a single unnamed json/jsonb parameter, but no matches were found in the schema cache.');
});

test('les arguments prennent le type déclaré : texte numérique accepté, valeur refusée par le type, clé étrangère vérifiée', async () => {
  const junior = await connecte(service, caissier);
  const cas: [string, string, Record<string, unknown>, number, string, string][] = [
    ['uuid', 'void_pos_sale', { p_sale_id: 'vente-42' }, 400, '22P02', 'invalid input syntax for type uuid: "vente-42"'],
    ['numérique', 'open_cash_session', { p_org: DEMO.organisation, p_opening_float: 'beaucoup' }, 400, '22P02', 'invalid input syntax for type numeric: "beaucoup"'],
    ['date', 'pos_staff_comparison', { p_org: DEMO.organisation, p_start: '2026-13-01', p_end: '2026-12-01' }, 400, '22008', 'date/time field value out of range: "2026-13-01"'],
    ['entrepôt inexistant', 'open_cash_session', { p_org: DEMO.organisation, p_opening_float: 0, p_warehouse_id: '0f000000-0000-4000-8000-0000000000bb' }, 409, '23503',
      'insert or update on table "cash_register_sessions" violates foreign key constraint "cash_register_sessions_warehouse_id_fkey"'],
  ];
  for (const [nom, fonction, args, statut, code, message] of cas) {
    const { error, status } = await junior.rpc(fonction, args);
    assert.equal(status, statut, nom);
    assert.equal(error?.code, code, nom);
    assert.equal(error?.message, message, nom);
  }
  assert.equal((await junior.rpc('open_cash_session', { p_org: DEMO.organisation, p_opening_float: '15000.00' })).error, null);
  const { data } = await junior.from('cash_register_sessions').select('opening_float').eq('user_id', caissier.id).eq('status', 'open').single();
  assert.equal(data!.opening_float, 15000);
});

test('le mois passé de la démo : des caisses closes et cohérentes, et un comparatif pour chaque teneur', async () => {
  const g = await connecte(service, gerant);
  const { data: sessions } = await g.from('cash_register_sessions').select('id, code, status, opening_float, expected_cash, closing_counted, variance, totals')
    .eq('organization_id', DEMO.organisation).eq('status', 'closed');
  assert.ok(sessions!.length >= 30);
  for (const s of sessions!.filter((x) => x.totals)) {
    const { data: z } = await g.rpc('cash_session_report', { p_session_id: s.id });
    assert.equal(z.expected_cash, s.expected_cash);
    assert.equal(z.sales_count, s.totals.sales_count);
    assert.equal(s.variance, s.closing_counted - s.expected_cash);
  }
  const [debut, fin] = [jourBoutique(service, -40), jourBoutique(service, 1)];
  const { data: equipe } = await g.rpc('pos_staff_comparison', { p_org: DEMO.organisation, p_start: debut, p_end: fin });
  assert.equal(equipe.length, 3);
  for (const r of equipe) {
    assert.ok(r.sale_count > 0 && r.revenue > 0 && r.closed_session_count >= 10);
    assert.ok(r.voided_count >= 0);
  }
});
