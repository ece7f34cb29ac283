// The money and stock cases the hosted service answers too (its tests read the same table).
import { describe, expect, it } from 'vitest';
import cas from '../../../../tests/cas/montants-et-stock.json';
import type { LignePanier } from './panier';
import { demandeStock } from './demande';
import { produit } from './fixtures.test-helpers';
import { totauxPanier } from './totaux';

describe('totaux', () => {
  it.each(cas.totaux)('$cas', ({ lignes, remise, sousTotal, total }) => {
    const panier = lignes.map(([quantity, unitPrice]) => ({ quantity: quantity!, unitPrice: unitPrice! }));
    const t = totauxPanier(panier, remise);
    expect([t.sousTotal, t.total]).toEqual([sousTotal, total]);
  });
});

describe('effet des options sur le stock', () => {
  it.each(cas.effetStock)('$cas', ({ quantite, options, attendu }) => {
    const p = produit({
      id: 'produit',
      optionGroups: options.map((o, i) => ({
        id: `g${i}`, name: `G${i}`, selectionKind: 'one', minSelect: 0, maxSelect: 1,
        stockEffect: o.effet as 'multiply' | 'add',
        options: [{ id: `o${i}`, name: `O${i}`, priceDelta: 0, isDefault: false, linkedProductId: o.lie, quantityFactor: o.facteur }],
      })),
    });
    const ligne = { productId: 'produit', quantity: quantite, optionIds: options.map((_, i) => `o${i}`) } as Pick<LignePanier, 'productId' | 'quantity' | 'optionIds'>;
    expect(Object.fromEntries(demandeStock([ligne], new Map([[p.id, p]])))).toEqual(attendu);
  });
});
