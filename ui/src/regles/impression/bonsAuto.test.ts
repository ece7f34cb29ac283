import { describe, expect, it } from 'vitest';
import { bonsAImprimer, memoriser, pointDeDepart, purgerMemoire } from './bonsAuto';
import { notificationsPasse } from '../salle/notificationsPasse';
import { clientCorrespond, parCodeBarres, produitCorrespond } from '../commun/recherche';

const T = Date.parse('2026-12-14T20:00:00Z');
const min = 60_000;

describe('automatic preparation tickets', () => {
  it.each<[number | null, number]>([
    [T - 10 * min, T - 12 * min],
    [T - 15 * min, T - 17 * min],
    [T - 16 * min, T - 2 * min],
    [T + min, T - 2 * min],
    [null, T - 2 * min],
    [Number.NaN, T - 2 * min],
  ])('last read %j → start %j', (releve, attendu) => {
    expect(pointDeDepart(releve, T)).toBe(attendu);
  });

  it('selects once, in sending order, only routed zones and released tickets', () => {
    const bon = (id: string, sentAt: string | null, x = {}) => ({ id, zoneId: 'cuisine', status: 'sent', sentAt, sequence: 1, ...x });
    const tableau = [
      bon('tard', '2026-12-14T20:05:00Z'),
      bon('tot', '2026-12-14T19:59:00Z', { sequence: 2 }),
      bon('tot1', '2026-12-14T19:59:00Z'),
      bon('avant', '2026-12-14T19:50:00Z'),
      bon('garde', '2026-12-14T20:01:00Z', { status: 'hold' }),
      bon('bar', '2026-12-14T20:01:00Z', { zoneId: 'bar' }),
      bon('deja', '2026-12-14T20:01:00Z'),
      bon('jamais', null),
    ];
    const depart = pointDeDepart(T - 1 * min, T);
    const memoire = { deja: T - 5 * min };
    const choisis = bonsAImprimer(tableau, depart, new Set(['cuisine']), memoire);
    expect(choisis.map((b) => b.id)).toEqual(['tot1', 'tot', 'tard']);
    const apres = memoriser(memoire, choisis.map((b) => b.id), T);
    expect(bonsAImprimer(tableau, depart, new Set(['cuisine']), apres)).toEqual([]);
  });

  it('forgets entries older than a day', () => {
    expect(purgerMemoire({ vieux: T - 86_400_001, recent: T - 86_400_000 }, T)).toEqual({ recent: T - 86_400_000 });
  });
});

describe('pass notifications', () => {
  it('announces ready and late tickets', () => {
    const items = [
      { label: 'Frites', quantity: 2, cancelled: false },
      { label: 'Soupe', quantity: 1, cancelled: true },
      { label: 'Salade', quantity: 1.5, cancelled: false },
      { label: 'Tarte', quantity: 1, cancelled: false },
      { label: 'Glace', quantity: 1, cancelled: false },
    ];
    const bons = [
      { id: 'p', status: 'ready' as const, tableLabel: '4', orderCode: 'A-1', sentAt: null, items },
      { id: 'r', status: 'sent' as const, tableLabel: null, orderCode: 'A-2', sentAt: '2026-12-14T19:40:00Z', items: [] },
      { id: 'n', status: 'in_progress' as const, tableLabel: null, orderCode: 'A-3', sentAt: '2026-12-14T19:41:00Z', items: [] },
    ];
    expect(notificationsPasse(bons, () => ({ name: 'Cuisine' }), new Date(T))).toEqual([
      { cle: 'pret:p', famille: 'salle', ton: 'succes', titre: 'Prêt à servir · Table 4', detail: 'Cuisine · 2 × Frites, 1,5 × Salade, 1 × Tarte…', cible: 'salle' },
      { cle: 'retard:r', famille: 'salle', ton: 'alerte', titre: 'Bon en retard · A-2', detail: "Cuisine · 20 min depuis l'envoi", cible: 'passe' },
    ]);
  });
});

describe('counter search', () => {
  const produits = [
    { name: 'Bière Régab', sku: 'BR-65', barcode: '600', packagings: [{ id: 'pack', barcode: '6001' }] },
    { name: 'Eau', sku: null, barcode: null, packagings: [] },
  ];
  it.each([
    ['régab', true],
    ['RÉGAB', true],
    ['br-6', true],
    ['6001', true],
    ['600', true],
    ['60', false],
  ])('%j matches the beer: %s', (texte, attendu) => {
    expect(produitCorrespond(produits[0]!, texte)).toBe(attendu);
  });

  it('adds by exact barcode, product first, then packaging', () => {
    expect(parCodeBarres(produits, '600')).toEqual({ produit: produits[0], emballage: null });
    expect(parCodeBarres(produits, ' 6001 ')).toEqual({ produit: produits[0], emballage: produits[0]!.packagings[0] });
    expect(parCodeBarres(produits, '60')).toBeNull();
  });

  it('finds clients by name or phone without blanks', () => {
    expect(clientCorrespond({ name: 'Awa Ndong', phone: '+241 06 12 34 56' }, '061234')).toBe(true);
    expect(clientCorrespond({ name: 'Awa Ndong', phone: null }, 'ndong')).toBe(true);
    expect(clientCorrespond({ name: 'Awa Ndong', phone: null }, '0612')).toBe(false);
  });
});
