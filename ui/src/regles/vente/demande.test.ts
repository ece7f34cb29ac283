import { describe, expect, it } from 'vitest';
import { demandeStock, tuileProduit } from './demande';
import type { LignePanier } from './panier';
import { burger, produit } from './fixtures.test-helpers';

const biere = produit({ id: 'biere', available: 13, packagings: [{ id: 'pack', label: 'Pack', contentQuantity: 6, salePrice: 5500 }] });
const produits = new Map([burger, biere].map((p) => [p.id, p] as const));
const l = (x: Partial<LignePanier> & { productId: string }): LignePanier => ({
  productName: x.productId,
  unit: 'pièce',
  quantity: 1,
  unitPrice: 1,
  available: 10,
  ...x,
});

describe('demandeStock', () => {
  it('counts packagings in base units and option-linked products', () => {
    const demande = demandeStock(
      [
        l({ productId: 'biere', quantity: 1, packagingId: 'pack', packagingContent: 6 }),
        l({ productId: 'biere', quantity: 2 }),
        l({ productId: 'burger', quantity: 3, optionIds: ['o-double', 'o-fromage', 'o-oeuf'] }),
      ],
      produits,
    );
    expect(Object.fromEntries(demande)).toEqual({ biere: 8, burger: 3, steak: 3, fromage: 1.5 });
  });
});

describe('tuileProduit', () => {
  it.each<[number, string | null, boolean, boolean]>([
    [0, 'Reste 13', false, false],
    [8, 'Reste 5', false, true],
    [13, 'Épuisé', true, true],
  ])('demand %d → %j', (demande, statut, desactivee, packDesactive) => {
    const t = tuileProduit(biere, new Map([['biere', demande]]));
    expect([t.statut, t.desactivee, t.emballagesDesactives.get('pack')]).toEqual([statut, desactivee, packDesactive]);
  });

  it('shows no remainder for an unlimited article and "Options" for options', () => {
    expect(tuileProduit({ ...biere, available: Infinity }, new Map()).statut).toBeNull();
    expect(tuileProduit({ ...biere, tracksStock: false }, new Map([['biere', 99]])).desactivee).toBe(false);
    expect(tuileProduit(burger, new Map()).statut).toBe('Options');
  });
});
