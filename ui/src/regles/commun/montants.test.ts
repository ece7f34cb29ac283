import { describe, expect, it } from 'vitest';
import { arrondir1, arrondir2, formaterMontant, formaterQuantite, grouperSaisie, lireMontant } from './montants';

const NNBSP = '\u202f';
const NBSP = '\u00a0';

describe('formaterMontant', () => {
  it.each([
    [12500, 'XAF', `12${NNBSP}500 FCFA`],
    [1250000, 'XAF', `1${NNBSP}250${NNBSP}000 FCFA`],
    [0, 'XAF', '0 FCFA'],
    [499.5, 'XAF', '500 FCFA'],
    [-0.2, 'XAF', '0 FCFA'],
    [-250, 'XAF', '\u2212250 FCFA'],
    [-8000, 'XAF', `\u22128${NNBSP}000 FCFA`],
    [-3, 'EUR', `\u22123,00${NBSP}€`],
    [12500.5, 'XOF', `12${NNBSP}501${NBSP}F${NNBSP}CFA`],
    [12500.5, 'EUR', `12${NNBSP}500,50${NBSP}€`],
    [3, 'USD', `3,00${NBSP}$US`],
    [12500, 'GBP', `12${NNBSP}500 FCFA`],
  ])('%d %s → %j', (montant, devise, attendu) => {
    expect(formaterMontant(montant, devise)).toBe(attendu);
  });
});

describe('arrondir2 and arrondir1', () => {
  it.each([
    [1.005, 1.01],
    [2.675, 2.68],
    [0.1 + 0.2, 0.3],
    [-1.005, -1.01],
    [1800.0000001, 1800],
    // Binary drift of a product or a sum must not lose the half cent.
    [12.5 * 1.15, 14.38],
    [0.35 * 3, 1.05],
    [1.1 + 2.2 + 0.005, 3.31],
    [-(12.5 * 1.15), -14.38],
    [1e-9, 0],
    [123456789.125, 123456789.13],
    [-0.001, 0],
    [Number.NaN, 0],
  ])('arrondir2(%d) = %d', (x, attendu) => {
    expect(Object.is(arrondir2(x), attendu)).toBe(true);
  });
  it('rounds rates to one decimal', () => {
    expect(arrondir1(100 / 3)).toBe(33.3);
    expect(arrondir1(0.05)).toBe(0.1);
  });
});

describe('lireMontant', () => {
  it.each([
    ['1 000', 1000],
    [`12${NNBSP}500`, 12500],
    ['2,5', 2.5],
    ['  750 ', 750],
    ['-5', 0],
    ['abc', 0],
    ['12abc', 0],
    ['', 0],
    ['0', 0],
    ['1,2,3', 0],
  ])('%j → %d', (texte, attendu) => {
    expect(lireMontant(texte)).toBe(attendu);
  });
});

describe('formaterQuantite', () => {
  it.each([
    [2, '2'],
    [1.5, '1,5'],
    [0.125, '0,13'],
    [1000, `1${NNBSP}000`],
  ])('%d → %j', (q, attendu) => {
    expect(formaterQuantite(q)).toBe(attendu);
  });
});

describe('grouperSaisie', () => {
  it.each([
    ['20000', '20\u202f000'],
    ['1 250 000', '1\u202f250\u202f000'],
    ['4750,5', '4\u202f750,5'],
    ['4750.25', '4\u202f750,25'],
    ['', ''],
    ['12a', '12a'],
    ['-500', '-500'],
  ])('%j reads %j', (saisie, attendu) => {
    expect(grouperSaisie(saisie)).toBe(attendu);
  });
});
