import { beforeEach, describe, expect, it } from 'vitest';
import type { SupabaseClient } from '@supabase/supabase-js';
import { definirHote } from '../hote/client';
import { serviceJoignable } from '../racine/reseau';
import { construireVenteEnFile, type VenteEnFile } from '../../regles/vente/vente';
import { CATALOGUE_INDISPONIBLE, lireProduitsCatalogue } from './catalogue';
import { soldesClients } from './clients';
import { construireInstantane, lireInstantaneComptoir } from './instantaneComptoir';
import { normaliserReglagesCaisse } from './reglagesCaisse';
import { normaliserTarifs } from './tarifs';
import { argumentsVente, enregistrerVente } from './ventes';

const biere = {
  id: 'p1', name: 'Régab', unit: 'bouteille', unit_price: '800', available_qty: 24, sku: 'BB-001', barcode: '200',
  image_url: 'https://cdn.example/regab.png', tracks_stock: true,
  packagings: [
    { id: 'k1', label: 'Casier de 12', content_quantity: 12, sale_price: 9000, barcode: '201' },
    { id: 'k2', label: 'Gratuit', content_quantity: 1, sale_price: 0 },
  ],
  option_groups: [
    { id: 'g1', name: 'Dose', selection_kind: 'one', max_select: 5, stock_effect: 'multiply', options: [{ id: 'o1', name: 'Double', price_delta: '500' }] },
    { id: 'g2', name: 'Vide', selection_kind: 'many', options: [{ id: '', name: 'sans id' }] },
  ],
  menu_prices: [{ price_list_id: 'l1', price: 640 }, { price_list_id: 'l2', price: -1 }],
};

describe('catalogue de caisse', () => {
  it('lit un produit complet et écarte ce qui ne se vend pas', () => {
    const [p] = lireProduitsCatalogue([biere]);
    expect(p).toMatchObject({ unitPrice: 800, available: 24, imageUrl: 'https://cdn.example/regab.png', tracksStock: true });
    expect(p!.packagings.map((e) => e.id)).toEqual(['k1']);
    expect(p!.optionGroups).toEqual([
      {
        id: 'g1', name: 'Dose', selectionKind: 'one', minSelect: 0, maxSelect: 1, stockEffect: 'multiply',
        options: [{ id: 'o1', name: 'Double', priceDelta: 500, isDefault: false, linkedProductId: null, quantityFactor: 1 }],
      },
    ]);
    expect(p!.menuPrices).toEqual([{ priceListId: 'l1', price: 640 }]);
  });

  it.each([
    ['un prix à virgule', { ...biere, unit_price: '800,5' }],
    ['un nom vide', { ...biere, name: ' ' }],
    ['un prix négatif', { ...biere, unit_price: -1 }],
    ['un stock illisible', { ...biere, available_qty: 'beaucoup' }],
  ])('refuse tout le catalogue pour %s', (_, produit) => {
    expect(() => lireProduitsCatalogue([biere, produit])).toThrow(CATALOGUE_INDISPONIBLE);
  });

  it('ignore une image en http simple', () => {
    expect(lireProduitsCatalogue([{ ...biere, image_url: 'http://cdn.example/x.png' }])[0]!.imageUrl).toBeNull();
  });
});

describe('réglages de caisse', () => {
  it.each([
    ['taux de TVA borné', { vat_rate: 150 }, { vatRate: 100 }],
    ['moyens dans l’ordre du poste', { payment_methods: ['card', 'cash'] }, { paymentMethods: ['cash', 'card'] }],
    ['moyen inconnu seul : les quatre', { payment_methods: ['bitcoin'] }, { paymentMethods: ['cash', 'mobile_money', 'card', 'credit'] }],
    ['préfixe coupé à 12', { ticket_prefix: '  ABCDEFGHIJKLMNOP ' }, { ticketPrefix: 'ABCDEFGHIJKL' }],
    ['remise arrondie', { max_discount_percent: '12.345' }, { maxDiscountPercent: 12.35 }],
    ['droits vrais seulement si vrais', { cashier_can_void: 'true', require_client_for_credit: null }, { cashierCanVoid: false, requireClientForCredit: true }],
  ])('%s', (_, ligne, attendu) => {
    expect(normaliserReglagesCaisse(ligne)).toMatchObject(attendu);
  });
});

describe('tarifs', () => {
  it('garde les listes lisibles, leurs jours valides et leurs heures', () => {
    const listes = normaliserTarifs([
      { id: 'l1', code: 'soir', name: 'Soirée', percent_delta: '10', active_weekdays: [5, 6, 9, '7'], active_from: '22:00:00', active_to: 'tard', is_default: 'oui' },
      { id: 'l2', code: 'x' },
    ]);
    expect(listes).toEqual([
      { id: 'l1', code: 'soir', name: 'Soirée', percentDelta: 10, activeWeekdays: [5, 6, 7], activeFrom: '22:00:00', activeTo: null, isDefault: false, isActive: true },
    ]);
  });
});

describe('soldes des clients', () => {
  it('doit = crédits terminés − règlements non annulés ; sans limite : aucune', () => {
    const clients = [{ id: 'c1', name: 'Hôtel', phone: ' ', credit_limit: '50000' }, { id: 'c2', name: 'Alice', credit_limit: null }];
    const ventes = [{ client_id: 'c1', total: '30000.10' }, { client_id: 'c1', total: 5000 }, { client_id: 'c2', total: 100 }];
    const paiements = [{ client_id: 'c1', amount: 20000, cancelled_at: null }, { client_id: 'c1', amount: 9999, cancelled_at: '2026-12-01' }];
    expect(soldesClients(clients, ventes, paiements)).toEqual([
      { id: 'c1', name: 'Hôtel', phone: null, solde: 15000.1, limite: 50000 },
      { id: 'c2', name: 'Alice', phone: null, solde: 100, limite: null },
    ]);
  });
});

describe('instantané du comptoir', () => {
  it('revient sans stock, sans téléphone ni solde, avec ses tarifs et son fuseau', () => {
    const produits = lireProduitsCatalogue([biere, { ...biere, id: 'p2', name: 'Jus', tracks_stock: false, menu_prices: [] }]);
    const tarifs = normaliserTarifs([{ id: 'l1', code: 'hh', name: 'Happy hour', percent_delta: -20, active_from: '17:00', active_to: '19:00' }]);
    const sauve = construireInstantane(
      {
        produits, tarifs, fuseau: 'Africa/Libreville', reglages: normaliserReglagesCaisse({ ticket_prefix: 'BB-' }),
        clients: [{ id: 'c1', name: 'Hôtel', phone: '077', solde: 5000, limite: 10000 }], nomCommerce: 'Maquis',
      },
      new Date('2026-12-14T10:00:00Z'),
    );
    expect(JSON.stringify(sauve)).not.toContain('available');
    const relu = lireInstantaneComptoir(JSON.parse(JSON.stringify(sauve)))!;
    expect(relu.enregistreLe).toBe('2026-12-14T10:00:00.000Z');
    expect(relu.produits.map((p) => [p.available, p.tracksStock])).toEqual([[Infinity, true], [Infinity, false]]);
    expect(relu.produits[0]!.packagings).toEqual(produits[0]!.packagings);
    expect(relu.produits[0]!.menuPrices).toEqual([{ priceListId: 'l1', price: 640 }]);
    expect(relu.tarifs).toEqual(tarifs);
    expect(relu.fuseau).toBe('Africa/Libreville');
    expect(relu.reglages.ticketPrefix).toBe('BB-');
    expect(relu.clients).toEqual([{ id: 'c1', name: 'Hôtel', phone: null, solde: 0, limite: 10000 }]);
    expect(lireInstantaneComptoir({ ...sauve, version: 2 })).toBeNull();
  });
});

function vente(): VenteEnFile {
  return construireVenteEnFile({
    reference: 'ref-1', maintenant: new Date('2026-12-14T10:00:00Z'), organizationId: 'org',
    lignes: [
      { productId: 'p1', productName: 'Régab', unit: 'bouteille', quantity: 1, unitPrice: 9000, available: 10, packagingId: 'k1', packagingLabel: 'Casier', packagingContent: 12 },
      { productId: 'p2', productName: 'Poulet', unit: 'portion', quantity: 2, unitPrice: 6000, available: 10, optionIds: ['o1'], note: 'bien cuit' },
    ],
    moyen: 'card', recu: 50000, totaux: { sousTotal: 21000, remise: 0, total: 21000 }, clientId: null, nomLibre: '  ', note: '', priceListId: 'l1',
  });
}

describe('enregistrement d’une vente', () => {
  beforeEach(() => {
    serviceJoignable.value = true;
  });

  it('construit les arguments : omis quand vides, espèces seulement pour les espèces', () => {
    expect(argumentsVente(vente())).toEqual({
      p_client_reference: 'ref-1', p_sold_at: '2026-12-14T10:00:00.000Z', p_org: 'org',
      p_lines: [
        { product_id: 'p1', quantity: 1, unit_price: 9000, packaging_id: 'k1' },
        { product_id: 'p2', quantity: 2, unit_price: 6000, option_ids: ['o1'], note: 'bien cuit' },
      ],
      p_payment_method: 'card', p_amount_paid: 0, p_discount: 0, p_context: { price_list_id: 'l1' },
    });
  });

  type Reponse = { data?: unknown; error?: { message: string; code?: string } | null; status?: number };
  function service(reponse: (signal: AbortSignal) => Promise<Reponse>) {
    const client = {
      rpc: () => {
        let signal: AbortSignal = new AbortController().signal;
        const builder = {
          abortSignal(s: AbortSignal) {
            signal = s;
            return builder;
          },
          then: (ok: (r: Reponse) => unknown, ko: (e: unknown) => unknown) => reponse(signal).then(ok, ko),
        };
        return builder;
      },
    } as unknown as SupabaseClient;
    definirHote(client);
  }
  const abandon = (signal: AbortSignal) =>
    new Promise<Reponse>((r) => signal.addEventListener('abort', () => r({ data: null, error: { message: 'AbortError: aborted', code: '' }, status: 0 })));

  it.each<[string, (s: AbortSignal) => Promise<Reponse>, unknown]>([
    ['un succès rejoué', async () => ({ data: { sale_id: 's1', receipt_number: 'C1-0001', total: '21000', change_due: 0, rejoue: true }, error: null, status: 200 }),
      { ok: true, saleId: 's1', receiptNumber: 'C1-0001', total: 21000, changeDue: 0, rejoue: true }],
    ['un délai dépassé', abandon, { ok: false, issue: 'reseau', message: 'Délai dépassé : le serveur n\'a pas répondu.' }],
    ['une passerelle muette', async () => ({ data: null, error: { message: 'Bad gateway' }, status: 502 }), { ok: false, issue: 'reseau', message: 'Service injoignable' }],
    ['aucune réponse, dite en français', async () => { throw new TypeError('Failed to fetch'); }, { ok: false, issue: 'reseau', message: 'Service injoignable' }],
    ['un refus codé', async () => ({ data: null, error: { message: 'Stock insuffisant pour « Régab ».', code: 'P0001' }, status: 400 }),
      { ok: false, issue: 'refus', message: 'Stock insuffisant pour « Régab ».' }],
  ])('classe %s', async (_, reponse, attendu) => {
    service(reponse);
    expect(await enregistrerVente(vente(), 20)).toEqual(attendu);
  });
});
