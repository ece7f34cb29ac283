import { describe, expect, it } from 'vitest';
import {
  grouper,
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
    });
    expect(notificationRupture(r[1]!).detail).toBe('Environ 5 jours de stock (10 kg) au rythme des 30 derniers jours.');
    expect(notificationRupture({ ...r[1]!, joursRestants: 1 }).detail).toBe('Environ 1 jour de stock (10 kg) au rythme des 30 derniers jours.');
  });
});

describe('stocksFaibles', () => {
  it('uses the product minimum, else the workspace threshold, ordered by quantity then name', () => {
    const faibles = stocksFaibles([p('Éclair', 2), p('abricot', 2), p('sel', 8, { minimum: 10 }), p('thé', 6)], 5);
    expect(faibles.map((x) => x.id)).toEqual(['abricot', 'Éclair', 'sel']);
    expect(notificationFaible(faibles[2]!, 5)).toMatchObject({ cle: 'faible:sel', titre: 'Stock faible : sel', detail: '8 kg en stock, seuil 10.' });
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
