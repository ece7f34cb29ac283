import { describe, expect, it } from 'vitest';
import {
  releve,
  grouper,
  historiqueVentes,
  joursDeStock,
  notificationFaible,
  notificationRupture,
  nouvelles,
  rupturesPrevues,
  rythmeJournalier,
  stocksFaibles,
  visibilites,
  type ProduitSuivi,
  type VenteDatee,
} from './alertesStock';

const p = (id: string, quantite: number, x: Partial<ProduitSuivi> = {}): ProduitSuivi => ({ id, name: id, unit: 'kg', quantite, minimum: null, ...x });
const aujourdhui = '2026-12-14';
const soixanteEnTrenteJours: VenteDatee[] = [
  { date: '2026-12-14', quantite: 20 },
  { date: '2026-11-15', quantite: 40 },
  { date: '2026-11-14', quantite: 500 },
];

describe('rupturesPrevues', () => {
  it.each<[number, number | null, string | null]>([
    [10, 5, 'surveiller'],
    [6, 3, 'critique'],
    [1, 0, 'critique'],
    [16, null, null],
  ])('60 units in 30 days and %d in stock → %j days', (stock, jours, niveau) => {
    const r = rupturesPrevues([p('riz', stock)], new Map([['riz', soixanteEnTrenteJours]]), aujourdhui);
    expect(r.map((x) => [x.joursRestants, x.niveau])).toEqual(jours === null ? [] : [[jours, niveau]]);
  });

  it('counts today and the 29 days before, nothing older', () => {
    expect(rythmeJournalier(soixanteEnTrenteJours, aujourdhui)).toBe(2);
    expect(rupturesPrevues([p('riz', 0)], new Map([['riz', [{ date: '2026-11-14', quantite: 90 }]]]), aujourdhui)).toEqual([]);
  });

  it('orders by days left and writes the notification', () => {
    const ventes = new Map([
      ['a', [{ date: aujourdhui, quantite: 60 }]],
      ['b', [{ date: aujourdhui, quantite: 300 }]],
    ]);
    const r = rupturesPrevues([p('a', 10), p('b', 5.5)], ventes, aujourdhui);
    expect(r.map((x) => x.produit.id)).toEqual(['b', 'a']);
    expect(notificationRupture(r[0]!)).toEqual({
      cle: 'rupture:b:critique',
      famille: 'stock',
      ton: 'alerte',
      titre: 'Rupture prévue : b',
      detail: "Moins d'un jour de stock (5,5 kg) au rythme des 30 derniers jours.",
      cible: 'stock',
      produit: 'b',
    });
    expect(notificationRupture(r[1]!).detail).toBe('Environ 5 jours de stock (10 kg) au rythme des 30 derniers jours.');
    expect(notificationRupture({ ...r[1]!, joursRestants: 1 }).detail).toBe('Environ 1 jour de stock (10 kg) au rythme des 30 derniers jours.');
  });
});

describe('days of stock, exact for fractional quantities', () => {
  it.each<[number, number, number]>([
    [0.7, 3, 7],
    [0.3, 0.9, 10],
    [1.1, 3.3, 10],
    [10, 60, 5],
    [-2, 60, 0],
    [0, 60, 0],
    [2.9, 30, 2],
  ])('%d left, %d sold in 30 days → %d days', (stock, vendu, jours) => {
    expect(joursDeStock(stock, vendu)).toBe(jours);
  });

  it('lists 0.7 kg at 0.1 kg a day as 7 days', () => {
    const r = rupturesPrevues([p('riz', 0.7)], new Map([['riz', [{ date: aujourdhui, quantite: 3 }]]]), aujourdhui);
    expect(r.map((x) => x.joursRestants)).toEqual([7]);
  });

  it('reads the activity summary, adding the last movement date when it is not among the recent ones', () => {
    const h = historiqueVentes([
      { productId: 'a', derniere: '2026-12-13', recentes: [{ date: '2026-12-13', quantite: '4' }] },
      { productId: 'b', derniere: '2026-10-01', recentes: [] },
      { derniere: '2026-12-01' },
    ]);
    expect(Object.fromEntries(h)).toEqual({ a: [{ date: '2026-12-13', quantite: 4 }], b: [{ date: '2026-10-01', quantite: 0 }] });
    expect(rupturesPrevues([p('b', 0)], h, aujourdhui)).toEqual([]);
  });
});

describe('stocksFaibles', () => {
  it('uses the product minimum, else the workspace threshold, ordered by quantity then name', () => {
    const faibles = stocksFaibles([p('Éclair', 2), p('abricot', 2), p('sel', 8, { minimum: 10 }), p('thé', 6)], 5);
    expect(faibles.map((x) => x.id)).toEqual(['abricot', 'Éclair', 'sel']);
    expect(notificationFaible(faibles[2]!, 5)).toMatchObject({ cle: 'faible:sel', titre: 'Stock faible : sel', detail: '8 kg en stock, seuil 10.' });
    expect(notificationFaible(p('pain', 2.456, { unit: '' }), 5).detail).toBe('2,46 en stock, seuil 5.');
  });
});

describe('new keys and grouping', () => {
  it('announces only unknown keys and forgets the ones that recovered', () => {
    const a = notificationFaible(p('a', 1), 5);
    const b = notificationFaible(p('b', 1), 5);
    const premier = nouvelles([a, b], new Set());
    expect(premier.nouvelles).toHaveLength(2);
    expect(nouvelles([a, b], premier.connues).nouvelles).toEqual([]);
    const remonte = nouvelles([a], premier.connues);
    expect(nouvelles([a, b], remonte.connues).nouvelles).toEqual([b]);
  });

  it('groups five low products into one', () => {
    const lot = ['a', 'b', 'c', 'd', 'e'].map((id) => notificationFaible(p(id, 1), 5));
    expect(grouper('faible', lot)).toEqual([
      {
        cle: 'faible:groupe:faible:a,faible:b,faible:c,faible:d,faible:e',
        famille: 'stock',
        ton: 'alerte',
        titre: 'Stock faible : 5 produits',
        detail: 'a, b, c…',
        cible: 'stock',
      },
    ]);
    expect(grouper('faible', lot.slice(0, 3))).toEqual(lot.slice(0, 3));
  });

  it('tones a group of stock-outs by its most urgent member', () => {
    const r = (id: string, niveau: 'critique' | 'surveiller') =>
      notificationRupture({ produit: p(id, 1), rythme: 1, joursRestants: niveau === 'critique' ? 1 : 5, niveau });
    expect(grouper('rupture', ['a', 'b', 'c', 'd'].map((id) => r(id, 'surveiller')))[0]).toMatchObject({ ton: 'info', titre: 'Rupture prévue : 4 produits', detail: 'a, b, c…' });
    expect(grouper('rupture', [r('a', 'surveiller'), r('b', 'surveiller'), r('c', 'surveiller'), r('d', 'critique')])[0]?.ton).toBe('alerte');
  });

  it('shows a kind only when the workspace and the member both want it', () => {
    expect(visibilites({}, {})).toEqual({ rupture: true, faible: true });
    expect(visibilites({ low_stock_enabled: false }, { predictedRupture: false })).toEqual({ rupture: false, faible: false });
  });
});

describe('one survey', () => {
  const entrees = (produits: ProduitSuivi[], connues: Set<string> = new Set()) => ({
    produits,
    seuilEspace: 5,
    ventes: new Map([['a', [{ date: aujourdhui, quantite: 60 }]]]),
    aujourdhui,
    joursAlerte: 7,
    visibles: { rupture: true, faible: true },
    connues,
  });

  it('five products low at once give one notification naming three of them, and a restart says nothing', () => {
    const cinq = ['Régab', 'Castel', 'Guinness', 'Fanta', 'Sprite'].map((nom, i) => p(`p${i}`, i, { name: nom, unit: 'bouteille' }));
    const premier = releve(entrees(cinq));
    expect(premier.aPublier).toHaveLength(1);
    expect(premier.aPublier[0]).toMatchObject({ titre: 'Stock faible : 5 produits', detail: 'Régab, Castel, Guinness…', ton: 'alerte' });
    expect(releve(entrees(cinq, new Set(premier.connues))).aPublier).toEqual([]);
  });

  it('publishes stock-outs and low stock each by its own grouping, and only the visible kinds', () => {
    const r = releve(entrees([p('a', 10), p('b', 1)]));
    expect(r.aPublier.map((n) => n.cle)).toEqual(['rupture:a:surveiller', 'faible:b']);
    expect(releve({ ...entrees([p('a', 10), p('b', 1)]), visibles: { rupture: false, faible: true } }).aPublier.map((n) => n.cle)).toEqual(['faible:b']);
  });
});
