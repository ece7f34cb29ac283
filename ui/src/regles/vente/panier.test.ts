import { describe, expect, it } from 'vitest';
import { ajouterAuPanier, avertissementSalle, changerQuantite, cleOptionsNote, texteEmballage, type LignePanier } from './panier';
import { burger, produit } from './fixtures.test-helpers';

const biere = produit({
  id: 'biere',
  name: 'Bière',
  packagings: [{ id: 'pack', label: 'Pack', contentQuantity: 6, salePrice: 5500, barcode: '111' }],
});
const pack = biere.packagings[0]!;

describe('ajouterAuPanier', () => {
  it('merges the same packaging and keeps the unit line apart', () => {
    let lignes: LignePanier[] = [];
    lignes = ajouterAuPanier(lignes, { produit: biere, unitPrice: 5500, emballage: pack });
    lignes = ajouterAuPanier(lignes, { produit: biere, unitPrice: 5500, emballage: pack });
    lignes = ajouterAuPanier(lignes, { produit: biere, unitPrice: 1000 });
    expect(lignes).toEqual([
      { productId: 'biere', productName: 'Bière', unit: 'pièce', quantity: 2, unitPrice: 5500, available: 10, packagingId: 'pack', packagingLabel: 'Pack', packagingContent: 6 },
      { productId: 'biere', productName: 'Bière', unit: 'pièce', quantity: 1, unitPrice: 1000, available: 10 },
    ]);
  });

  it('merges options touched in another order, not a different note', () => {
    let lignes: LignePanier[] = [];
    lignes = ajouterAuPanier(lignes, { produit: burger, unitPrice: 4500, optionIds: ['o-double', 'O-Fromage'], note: ' bien cuit ' });
    lignes = ajouterAuPanier(lignes, { produit: burger, unitPrice: 4500, optionIds: ['o-fromage', 'o-double'], note: 'bien cuit' });
    lignes = ajouterAuPanier(lignes, { produit: burger, unitPrice: 4500, optionIds: ['o-fromage', 'o-double'], note: 'saignant' });
    expect(lignes.map((l) => [l.quantity, l.note])).toEqual([[2, 'bien cuit'], [1, 'saignant']]);
  });

  it('does not merge a different price', () => {
    const lignes = ajouterAuPanier(ajouterAuPanier([], { produit: biere, unitPrice: 1000 }), { produit: biere, unitPrice: 900 });
    expect(lignes).toHaveLength(2);
  });

  it('keys options and note', () => {
    expect(cleOptionsNote(['B', 'a'], ' x ')).toBe('a,b|x');
    expect(cleOptionsNote([], '')).toBe('');
    expect(cleOptionsNote(undefined, 'x')).toBe('|x');
  });
});

describe('changerQuantite', () => {
  it('removes a line that reaches 0', () => {
    const lignes = ajouterAuPanier([], { produit: biere, unitPrice: 1000 });
    expect(changerQuantite(lignes, 0, 1)[0]?.quantity).toBe(2);
    expect(changerQuantite(lignes, 0, -1)).toEqual([]);
  });
});

describe('avertissementSalle', () => {
  it.each([
    [10, 8, 3, true],
    [10, 8, 2, false],
    [10, 0, 11, false],
    [5, 8, 1, true],
  ])('stock %d, reserved %d, needed %d → %s', (available, reserve, besoin, attendu) => {
    const avis = avertissementSalle({ ...biere, available }, reserve, besoin);
    expect(avis !== null).toBe(attendu);
    if (avis) expect(avis.titre).toBe('« Bière » est servi en salle');
  });
});

describe('texteEmballage', () => {
  it.each([
    ['Casier de 12', 12, 'bouteille', 'Casier de 12 bouteilles'],
    ['Pack', 6, 'bouteille', 'Pack de 6 bouteilles'],
    ['Carton', 1, 'pièce', 'Carton de 1 pièce'],
    ['Sac', 25, 'kg', 'Sac de 25 kg'],
    ['Lot de 2', 2, '', 'Lot de 2'],
    ['Casier de 120', 12, 'bouteille', 'Casier de 120 de 12 bouteilles'],
  ])('%s of %d %s reads %j', (packagingLabel, packagingContent, unit, attendu) => {
    expect(texteEmballage({ packagingLabel, packagingContent, unit })).toBe(attendu);
  });
});
