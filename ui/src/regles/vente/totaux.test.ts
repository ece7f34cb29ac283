import { describe, expect, it } from 'vitest';
import {
  depassementLimite,
  indicationRemise,
  monnaie,
  montantsProposes,
  moyenParDefaut,
  remiseOfferte,
  texteBoutonClient,
  totauxPanier,
  verifierPaiement,
  verifierPanier,
  verifierRemise,
} from './totaux';
import type { LignePanier } from './panier';
import { REGLAGES_CAISSE_DEFAUT } from './catalogue';
import { produit } from './fixtures.test-helpers';

const ligne = (l: Partial<LignePanier>): LignePanier => ({
  productId: 'p',
  productName: 'Jus',
  unit: 'bouteille',
  quantity: 1,
  unitPrice: 1000,
  available: 100,
  ...l,
});
const panier = [ligne({ productId: 'a', quantity: 2, unitPrice: 1500 }), ligne({ productId: 'b', unitPrice: 2750 })];

describe('totauxPanier', () => {
  it.each<[string, { sousTotal: number; remise: number; total: number }]>([
    ['1 000', { sousTotal: 5750, remise: 1000, total: 4750 }],
    ['1\u202f000', { sousTotal: 5750, remise: 1000, total: 4750 }],
    ['999,995', { sousTotal: 5750, remise: 1000, total: 4750 }],
    ['', { sousTotal: 5750, remise: 0, total: 5750 }],
    ['-300', { sousTotal: 5750, remise: 0, total: 5750 }],
    ['9000', { sousTotal: 5750, remise: 5750, total: 0 }],
  ])('discount %j', (remise, attendu) => {
    expect(totauxPanier(panier, remise)).toEqual(attendu);
  });

  it('rounds the subtotal to two decimals', () => {
    expect(totauxPanier([ligne({ quantity: 3, unitPrice: 0.1 })], 0).sousTotal).toBe(0.3);
  });
});

describe('discount ceiling', () => {
  it.each<[number, number, number, string | null]>([
    [500, 4750, 10, 'Remise plafonnée à 10 % du sous-total pour cette caisse.'],
    [475, 4750, 10, null],
    [4750, 4750, 0, null],
    [4751, 4750, 0, 'La remise dépasse le total de la vente.'],
    [-1, 4750, 0, 'La remise ne peut pas être négative.'],
  ])('%d on %d at %d %%', (remise, st, max, attendu) => {
    expect(verifierRemise(remise, st, max)).toBe(attendu);
  });

  it('shows the ceiling in the placeholder', () => {
    expect(indicationRemise(4750, 10, 'XAF')).toBe('475 FCFA au plus');
    expect(indicationRemise(4750, 0, 'XAF')).toBe('0');
  });

  it('offers the discount to every role but cashiers unless allowed', () => {
    expect(remiseOfferte('manager', REGLAGES_CAISSE_DEFAUT)).toBe(true);
    expect(remiseOfferte('cashier', REGLAGES_CAISSE_DEFAUT)).toBe(false);
    expect(remiseOfferte('cashier', { cashierCanDiscount: true })).toBe(true);
  });
});

describe('payment', () => {
  it('gives change and refuses too little cash', () => {
    expect(monnaie(5000, 4750)).toBe(250);
    expect(monnaie(4000, 4750)).toBe(0);
    expect(verifierPaiement('cash', null, 5000, 4750, REGLAGES_CAISSE_DEFAUT)).toBeNull();
    expect(verifierPaiement('cash', null, 4000, 4750, REGLAGES_CAISSE_DEFAUT)).toBe('Le montant reçu est inférieur au total à payer.');
    expect(verifierPaiement('card', null, 0, 4750, REGLAGES_CAISSE_DEFAUT)).toBeNull();
  });

  it('requires a client on credit when the till says so', () => {
    expect(verifierPaiement('credit', null, 0, 10, REGLAGES_CAISSE_DEFAUT)).toBe('Une vente à crédit exige un client identifié.');
    expect(verifierPaiement('credit', null, 0, 10, { requireClientForCredit: false })).toBeNull();
    expect(verifierPaiement('credit', 'c1', 0, 10, REGLAGES_CAISSE_DEFAUT)).toBeNull();
    expect(texteBoutonClient('credit', REGLAGES_CAISSE_DEFAUT, null)).toBe('Choisir le client (obligatoire à crédit)');
    expect(texteBoutonClient('cash', REGLAGES_CAISSE_DEFAUT, null)).toBe('Client (facultatif)');
    expect(texteBoutonClient('cash', REGLAGES_CAISSE_DEFAUT, 'Awa')).toBe('Awa');
  });

  it('defaults to cash when offered', () => {
    expect(moyenParDefaut(['card', 'cash'])).toBe('cash');
    expect(moyenParDefaut(['mobile_money', 'card'])).toBe('mobile_money');
    expect(moyenParDefaut([])).toBeNull();
  });

  it('counts the sale in the credit limit only on credit', () => {
    expect(depassementLimite({ solde: 8000, limite: 10000 }, 3000, true)).toBe(1000);
    expect(depassementLimite({ solde: 8000, limite: 10000 }, 3000, false)).toBe(0);
    expect(depassementLimite({ solde: 8000, limite: null }, 3000, true)).toBe(0);
  });
});

describe('verifierPanier', () => {
  it.each<[LignePanier[], string | null]>([
    [[], 'Le panier est vide.'],
    [[ligne({ productId: '' })], 'Sélectionnez un produit pour chaque ligne.'],
    [[ligne({ quantity: 0 })], 'Les quantités doivent être strictement positives.'],
    [[ligne({ unitPrice: -1 })], 'Le prix ne peut pas être négatif.'],
    [
      [ligne({ available: 10, quantity: 5 }), ligne({ available: 10, quantity: 1, packagingId: 'k', packagingContent: 6 })],
      'Stock insuffisant pour « Jus » : 10 bouteilles disponible(s).',
    ],
    [[ligne({ available: 10, quantity: 4 }), ligne({ available: 10, quantity: 1, packagingId: 'k', packagingContent: 6 })].slice(0, 1), null],
    [[ligne({ available: 0, quantity: 4, tracksStock: false })], null],
    [[ligne({ available: Infinity, quantity: 400 })], null],
  ])('case %#', (lignes, attendu) => {
    expect(verifierPanier(lignes)).toBe(attendu);
  });
  it('counts a double dose twice against the stock, as the service does', () => {
    const whisky = produit({
      id: 'p', name: 'Jus', available: 3,
      optionGroups: [{ id: 'g', name: 'Dose', selectionKind: 'one', minSelect: 0, maxSelect: 1, stockEffect: 'multiply',
        options: [{ id: 'double', name: 'Double', priceDelta: 0, isDefault: false, linkedProductId: null, quantityFactor: 2 }] }],
    });
    const panier = [ligne({ available: 3, quantity: 2, optionIds: ['double'] })];
    const catalogue = new Map([[whisky.id, whisky]]);
    expect(verifierPanier(panier, catalogue)).toBe('Stock insuffisant pour « Jus » : 3 bouteilles disponible(s).');
    expect(verifierPanier([ligne({ available: 3, quantity: 1, optionIds: ['double'] })], catalogue)).toBeNull();
  });
});

describe('montantsProposes', () => {
  it.each([
    [4750, [4750, 5000, 10000]],
    [1200, [1200, 1500, 2000, 5000]],
    [10000, [10000]],
  ])('%d → %j', (total, attendu) => {
    expect(montantsProposes(total)).toEqual(attendu);
  });
});
