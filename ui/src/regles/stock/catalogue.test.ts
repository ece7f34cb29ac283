import { describe, expect, it } from 'vitest';
import {
  enOrdreDesNoms,
  assembler,
  choisirEntrepot,
  formaterQuantiteStock,
  lireQuantiteSaisie,
  lireReglagesStock,
  ordonnerEntrepots,
  parCode,
  produitTrouve,
  texteConditionnement,
  toucheQuantite,
} from './catalogue';
import { ecart, marge, niveau, texteEcart, texteMarge } from './niveaux';

const produits = assembler(
  [
    { id: 'p1', name: 'Régab 65 cl', unit: 'bouteille', sku: 'BB-001', barcode: '111', unit_price: '800', cost_price: 550, average_cost: null, minimum_quantity: 0, tracks_stock: true, category: { name: 'Bières' } },
    { id: 'p2', name: 'Eau Andza', unit: '', sku: null, barcode: null, unit_price: 700, cost_price: null, average_cost: null, minimum_quantity: '10', category: null },
  ],
  [
    { id: 'k1', product_id: 'p1', label: 'Casier', content_quantity: '12', purchase_price: 6600, sale_price: 9000, barcode: '999' },
    { id: 'k2', product_id: 'p1', label: 'Vide', content_quantity: 0 },
  ],
);
const reglages = lireReglagesStock({ low_stock_threshold: 5, stock_valuation_method: 'weighted_average' });

describe('stock settings and warehouses', () => {
  it.each<[unknown, number, string]>([
    [null, 5, 'weighted_average'],
    [{ low_stock_threshold: 20000, stock_valuation_method: 'fifo' }, 5, 'weighted_average'],
    [{ low_stock_threshold: '12', stock_valuation_method: 'last_price' }, 12, 'last_price'],
  ])('%j → threshold %d, valuation %s', (ligne, seuil, valorisation) => {
    const r = lireReglagesStock(ligne);
    expect([r.lowStockThreshold, r.stockValuationMethod]).toEqual([seuil, valorisation]);
  });

  it('moves the configured default first and chooses the warehouse to work on', () => {
    const liste = ordonnerEntrepots([{ id: 'a', name: 'Bar', is_default: true }, { id: 'b', name: 'Cave' }], 'b');
    expect(liste.map((e) => [e.id, e.isDefault])).toEqual([['b', true], ['a', false]]);
    expect(choisirEntrepot(liste, 'a', 'b')).toBe('a');
    expect(choisirEntrepot(liste, 'parti', 'a')).toBe('a');
    expect(choisirEntrepot(liste, null, 'inconnu')).toBe('b');
    expect(choisirEntrepot([], null, null)).toBeNull();
  });
});

describe('products and search', () => {
  it('keeps packagings with a content and writes their text', () => {
    expect(produits[0]!.conditionnements.map((c) => c.id)).toEqual(['k1']);
    expect(texteConditionnement(produits[0]!.conditionnements[0]!, 'bouteille')).toBe('Casier de 12 bouteille');
    expect(texteConditionnement({ label: ' ', contenu: 1.5 }, '')).toBe('Colis de 1,5');
  });

  it.each<[string, string[]]>([
    ['', ['p1', 'p2']],
    ['regab', ['p1']],
    ['bb-0', ['p1']],
    ['999', ['p1']],
    ['11', []],
    ['ANDZA', ['p2']],
  ])('search %j', (q, ids) => {
    expect(produits.filter((p) => produitTrouve(p, q)).map((p) => p.id)).toEqual(ids);
  });

  it('finds the exact barcode, the product first then a packaging', () => {
    expect(parCode(produits, ' 111 ')).toMatchObject({ produit: { id: 'p1' }, conditionnement: null });
    expect(parCode(produits, '999')).toMatchObject({ produit: { id: 'p1' }, conditionnement: { id: 'k1' } });
    expect(parCode(produits, 'Régab')).toBeNull();
  });
});

describe('levels, margins and quantities', () => {
  it.each<[number, number, string | null]>([
    [0, 5, 'Rupture'],
    [-2, 5, 'Rupture'],
    [5, 5, 'Faible'],
    [6, 5, null],
  ])('Régab at %d (workspace threshold %d) → %s', (q, seuil, marque) => {
    const n = niveau(produits[0]!, q, reglages);
    expect([n.minimumQuantity, n.marque]).toEqual([seuil, marque]);
  });

  it('values at the kept cost, or the sale price without one', () => {
    expect(niveau(produits[0]!, 10, reglages)).toMatchObject({ unitCost: 550, valeur: 5500 });
    expect(niveau(produits[1]!, 10, reglages)).toMatchObject({ unitCost: null, valeur: 7000, minimumQuantity: 10, marque: 'Faible' });
  });

  it.each<[number, number | null, number | null]>([
    [800, 550, 31.25],
    [3, 1, 66.67],
    [0, 1, null],
    [800, null, null],
  ])('margin of %d at cost %j → %j', (prix, cout, m) => expect(marge(prix, cout)).toBe(m));

  it('writes quantities, margins and differences the French way', () => {
    expect(formaterQuantiteStock(1234.5678, 'kg')).toBe('1\u202f234,568 kg');
    expect(formaterQuantiteStock(12, '')).toBe('12');
    expect(texteMarge(31.25)).toBe('31,3\u202f%');
    expect(texteEcart(ecart(12, 9), (x) => String(x))).toBe('\u22123');
    expect(texteEcart(ecart(0.3, 0.1 + 0.2), String)).toBe('Aucun');
  });

  it.each<[string, number | string]>([
    ['', 'Saisissez la quantité comptée.'],
    ['abc', "Cette quantité n'est pas un nombre."],
    ['1,2,3', "Cette quantité n'est pas un nombre."],
    ['-1', 'La quantité ne peut pas être négative.'],
    [' 2,5 ', 2.5],
    ['0', 0],
  ])('typed quantity %j', (saisie, attendu) => {
    const r = lireQuantiteSaisie(saisie);
    expect(r.ok ? r.valeur : r.message).toBe(attendu);
  });

  it('keypad keys build a decimal quantity', () => {
    const tapes = ['0', '7', ',', ',', '5', '⌫', '2'].reduce(toucheQuantite, '');
    expect(tapes).toBe('7,2');
    expect(toucheQuantite('', ',')).toBe('0,');
  });
});

describe('lists in French order', () => {
  it('folds accents and case, and reads numbers by value', () => {
    const noms = ['Castel 65 cl', 'brochettes', 'Bâton de manioc', 'Caïpirinha', 'Table 10', 'Table 2', 'Éclair'];
    const liste = noms.map((name, i) => ({ id: String(i), name }));
    expect(enOrdreDesNoms(liste).map((p) => p.name)).toEqual(['Bâton de manioc', 'brochettes', 'Caïpirinha', 'Castel 65 cl', 'Éclair', 'Table 2', 'Table 10']);
  });
});
