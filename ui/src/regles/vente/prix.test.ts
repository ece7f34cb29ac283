import { describe, expect, it } from 'vitest';
import {
  legendeGroupe,
  libelleAvecOptions,
  optionsParDefaut,
  prixAvecOptions,
  prixUnitaire,
  retarifer,
  toucherOption,
  verifierOptions,
} from './prix';
import { burger, cuisson, liste, produit, supplements } from './fixtures.test-helpers';

const moinsDix = liste({ id: 'remise', name: 'Fidélité', percentDelta: -10 });
const menu = liste({ id: 'menu', name: 'Menu' });
const cafe = produit({ id: 'cafe', unitPrice: 333.33, menuPrices: [{ priceListId: 'menu', price: 250 }] });

describe('prixUnitaire', () => {
  it.each([
    [null, 333.33],
    [moinsDix, 300],
    [menu, 250],
    [liste({ id: 'plus', percentDelta: 12.5 }), 375],
  ])('under %j', (l, attendu) => {
    expect(prixUnitaire(cafe, l)).toBe(attendu);
  });

  it('keeps the half cent of a percentage list (12.50 under +15 % is 14.38)', () => {
    const plus15 = liste({ id: 'plus15', percentDelta: 15 });
    expect(prixUnitaire(produit({ id: 'the', unitPrice: 12.5 }), plus15)).toBe(14.38);
    expect(prixAvecOptions(produit({ id: 'the', unitPrice: 12.5 }), [], plus15)).toEqual({ ok: true, valeur: 14.38 });
  });
});

describe('prixAvecOptions', () => {
  const avecMenu = { ...burger, menuPrices: [{ priceListId: 'menu', price: 2500 }] };
  it.each<[string[], typeof menu | null, number]>([
    [['o-double'], null, 4000],
    [['o-double', 'o-fromage', 'o-oeuf'], null, 4500],
    [['o-double', 'o-fromage'], moinsDix, 3900],
    [['o-double', 'o-fromage'], menu, 3800],
  ])('%j under %j', (ids, l, attendu) => {
    expect(prixAvecOptions(l === menu ? avecMenu : burger, ids, l)).toEqual({ ok: true, valeur: attendu });
  });

  it('refuses a negative price', () => {
    expect(prixAvecOptions(burger, ['o-sans'], null)).toEqual({
      ok: false,
      message: 'Le prix de « Burger » avec ces options serait négatif : vérifiez les suppléments.',
    });
  });

  it('names the options in the line label', () => {
    expect(libelleAvecOptions(burger, ['o-oeuf', 'o-double', 'o-fromage'])).toBe('Burger (Double) + Oeuf + Fromage');
    expect(libelleAvecOptions(burger, ['o-oeuf'])).toBe('Burger + Oeuf');
    expect(libelleAvecOptions(burger, [])).toBeNull();
  });
});

describe('options dialog', () => {
  it.each<[string[], string | null]>([
    [['o-simple'], null],
    [['o-simple', 'o-simple'], 'Une option est choisie deux fois pour « Burger ».'],
    [['o-simple', 'o-inconnue'], "Une option choisie n'est pas proposée pour « Burger »."],
    [[], 'Choisissez « Taille » pour « Burger ».'],
    [['o-simple', 'o-double'], '« Taille » : un seul choix pour « Burger ».'],
    [['o-simple', 'o-fromage', 'o-oeuf', 'o-sans'], '« Suppléments » : 2 choix au plus pour « Burger ».'],
  ])('%j → %j', (ids, attendu) => {
    expect(verifierOptions(burger, ids)).toBe(attendu);
  });

  it('preselects defaults and follows touches', () => {
    expect(optionsParDefaut(burger)).toEqual(['o-simple']);
    expect(toucherOption(burger, ['o-simple'], 'o-double')).toEqual(['o-double']);
    expect(toucherOption(burger, ['o-simple', 'o-oeuf'], 'o-fromage')).toEqual(['o-simple', 'o-oeuf', 'o-fromage']);
    expect(toucherOption(burger, ['o-simple', 'o-oeuf'], 'o-oeuf')).toEqual(['o-simple']);
  });

  it('captions the groups', () => {
    expect(legendeGroupe(cuisson)).toBe('obligatoire · un choix');
    expect(legendeGroupe(supplements)).toBe('facultatif · 2 au plus');
    expect(legendeGroupe({ ...supplements, maxSelect: null })).toBe('facultatif · plusieurs choix');
  });
});

describe('retarifer', () => {
  const biere = produit({ id: 'biere', unitPrice: 1000, packagings: [{ id: 'pack', label: 'Pack', contentQuantity: 6, salePrice: 5500 }] });
  const produits = new Map([biere, burger].map((p) => [p.id, p] as const));
  const lignes = [
    { productId: 'biere', unitPrice: 1000 },
    { productId: 'biere', unitPrice: 5500, packagingId: 'pack' },
    { productId: 'biere', unitPrice: 800 },
    { productId: 'burger', unitPrice: 4000, optionIds: ['o-double'] },
    { productId: 'disparu', unitPrice: 100 },
  ];

  it('recalculates untouched lines and keeps packaging and hand-typed prices', () => {
    const r = retarifer(lignes, produits, null, moinsDix);
    expect(r.lignes.map((l) => l.unitPrice)).toEqual([900, 5500, 800, 3600, 100]);
    expect(r.avis).toEqual({
      ton: 'info',
      titre: 'Tarif « Fidélité » appliqué',
      detail: '2 ligne(s) recalculée(s), 1 prix saisi(s) à la main conservé(s)',
    });
  });

  it('goes back to the card price and says nothing when nothing changes', () => {
    const r = retarifer([{ productId: 'biere', unitPrice: 900 }], produits, moinsDix, null);
    expect(r.lignes[0]?.unitPrice).toBe(1000);
    expect(r.avis?.titre).toBe('Tarif « Sans tarif » appliqué');
    expect(retarifer([{ productId: 'biere', unitPrice: 1000 }], produits, null, menu).avis).toBeNull();
  });
});
