import { describe, expect, it } from 'vitest';
import {
  etatTable,
  gesteParDefaut,
  gestesRetrait,
  montantReglement,
  retardBon,
  situationRetrait,
  totauxAddition,
  tuileMenu,
  verifierMotifGeste,
  verifierRecuReglement,
  verifierReglement,
  type LigneAddition,
} from './salle';

const l = (id: string, x: Partial<LigneAddition>): LigneAddition => ({
  id,
  status: 'servie',
  quantity: 1,
  unitPrice: 1500,
  totalValue: 1500,
  paidSaleId: null,
  ...x,
});
const addition = [
  l('a', { quantity: 3, totalValue: 4500 }),
  l('b', { status: 'envoyee', paidSaleId: 'v1' }),
  l('c', { status: 'saisie', totalValue: 2000, unitPrice: 2000 }),
  l('d', { status: 'annulee' }),
  l('e', { status: 'offerte' }),
];

describe('bill', () => {
  it('adds up counted, paid and remaining lines', () => {
    const t = totauxAddition(addition);
    expect([t.sousTotal, t.paye, t.reste, t.payables.map((x) => x.id)]).toEqual([8000, 1500, 6500, ['a']]);
  });

  it.each<[boolean, string | null | undefined, string]>([
    [true, undefined, 'libre'],
    [false, undefined, 'hors_service'],
    [true, null, 'occupee'],
    [false, '2026-12-14T20:00:00Z', 'addition_demandee'],
  ])('table active %s, bill requested %j → %s', (isActive, demande, attendu) => {
    expect(etatTable({ isActive }, demande === undefined ? null : { billRequestedAt: demande })).toBe(attendu);
  });
});

describe('settlement', () => {
  it('charges 2 of 3 at the unit price, a whole line at its stored total', () => {
    expect(montantReglement([{ ligneId: 'a', quantite: 2 }], addition)).toBe(3000);
    expect(montantReglement([{ ligneId: 'a', quantite: 3 }], [l('a', { quantity: 3, totalValue: 4499.99 })])).toBe(4499.99);
    expect(montantReglement('tout', addition)).toBe(6500);
  });

  it.each<[{ ligneId: string; quantite: number }[], string | null]>([
    [[], 'Choisissez les articles à régler.'],
    [[{ ligneId: 'a', quantite: 1 }, { ligneId: 'a', quantite: 1 }], 'Un article est choisi deux fois.'],
    [[{ ligneId: 'b', quantite: 1 }], "Un article choisi n'est plus à régler."],
    [[{ ligneId: 'c', quantite: 1 }], "Un article choisi n'est plus à régler."],
    [[{ ligneId: 'a', quantite: 0 }], 'Quantité à régler invalide.'],
    [[{ ligneId: 'a', quantite: 1.005 }], 'Quantité à régler invalide.'],
    [[{ ligneId: 'a', quantite: 4 }], 'Quantité à régler supérieure à la quantité servie.'],
    [[{ ligneId: 'a', quantite: 2.5 }], null],
  ])('choice %j → %j', (choix, attendu) => {
    expect(verifierReglement(choix, addition)).toBe(attendu);
  });

  it('blocks a received amount below what is settled', () => {
    expect(verifierRecuReglement(2000, 3000)).toBe('Le montant reçu ne couvre pas la somme à encaisser.');
    expect(verifierRecuReglement(null, 3000)).toBeNull();
    expect(verifierRecuReglement(3000, 3000)).toBeNull();
  });
});

describe('menu tiles', () => {
  it.each<[boolean, number, number[], number, string, boolean]>([
    [true, 10, [], 0, '10 en stock', false],
    [true, 10, [3, 2.5], 4, '4,5 dispo. (5,5 en salle)', false],
    [true, 10, [3, 2], 5, '5 dispo. (5 en salle)', true],
    [true, 2, [5], 0, '0 dispo. (5 en salle)', true],
    [false, 0, [4], 9, 'À la commande', false],
  ])('tracks %s, stock %d, reserved %j, pending %d', (tracksStock, available, reservations, enCommande, texte, desactivee) => {
    const t = tuileMenu({ tracksStock, available, optionGroups: [] }, reservations, enCommande);
    expect([t.texte, t.desactivee]).toEqual([texte, desactivee]);
  });
});

describe('line removal', () => {
  it.each<[boolean, boolean, (string | null)[], string | null]>([
    [false, true, [null, "Envoyez d'abord cette ligne en cuisine : un plat offert se prépare comme les autres.", null], 'annuler'],
    [false, false, [null, null, null], 'annuler'],
    [true, true, ['Cette ligne est déjà partie en cuisine. Choisissez « Offert » ou « Casse ».', null, null], 'offrir'],
    // Unreadable kitchen state: goods counted out, no kitchen active.
    [true, false, ['Cette ligne est déjà partie en cuisine. Choisissez « Offert » ou « Casse ».', null, null], 'offrir'],
  ])('out %s, kitchen %s', (dehors, cuisine, refus, defaut) => {
    const offres = gestesRetrait(dehors, cuisine);
    expect(offres.map((o) => o.refus)).toEqual(refus);
    expect(gesteParDefaut(offres)).toBe(defaut);
  });

  it.each<['annuler' | 'offrir' | 'perdre', string, string | null]>([
    ['annuler', '', null],
    ['offrir', '  ', 'Indiquez pourquoi cette ligne est offerte.'],
    ['perdre', '', 'Indiquez la cause de la casse ou de la perte.'],
    ['perdre', 'x'.repeat(301), 'Le motif ne peut pas dépasser 300 caractères.'],
    ['perdre', 'Renversé', null],
  ])('%s with %j', (geste, motif, attendu) => {
    expect(verifierMotifGeste(geste, motif)).toBe(attendu);
  });

  const envoi = { zones: [{}], lines: [{ lineId: 'l1', inKitchen: true }, { lineId: 'l2', inKitchen: false }] };
  it.each<[string, Parameters<typeof situationRetrait>[0], string, boolean, { dehors: boolean; cuisine: boolean }]>([
    ['in the kitchen', envoi, 'l1', false, { dehors: true, cuisine: true }],
    ['not sent', envoi, 'l2', false, { dehors: false, cuisine: true }],
    ['not sent but served', envoi, 'l2', true, { dehors: true, cuisine: true }],
    ['unknown to the kitchen, no zone', { zones: [], lines: [] }, 'l3', false, { dehors: false, cuisine: false }],
    ['kitchen state unreadable', null, 'l2', false, { dehors: true, cuisine: false }],
  ])('situation: %s', (_, e, ligne, servie, attendu) => {
    expect(situationRetrait(e, ligne, servie)).toEqual(attendu);
  });
});

describe('retardBon', () => {
  const envoi = '2026-12-14T20:00:00Z';
  it.each<[string, 'sent' | 'ready', string]>([
    ['2026-12-14T20:09:59Z', 'sent', 'normal'],
    ['2026-12-14T20:10:00Z', 'sent', 'attente'],
    ['2026-12-14T20:20:00Z', 'sent', 'retard'],
    ['2026-12-14T20:30:00Z', 'ready', 'normal'],
  ])('at %s, %s → %s', (maintenant, status, niveau) => {
    expect(retardBon({ status, sentAt: envoi }, {}, new Date(maintenant)).niveau).toBe(niveau);
  });
});
