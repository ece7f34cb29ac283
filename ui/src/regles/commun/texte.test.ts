import { describe, expect, it } from 'vitest';
import { deNom, deuxColonnes, envelopper, preparerTexte } from './texte';

describe('preparerTexte', () => {
  it.each([
    ['12\u202f500\u00a0FCFA', '12 500 FCFA'],
    ['a\u2007b\u2009c', 'a b c'],
    ['\u2212 5 \u2013 6 \u2014 7', '- 5 - 6 - 7'],
    ['\u2018oui\u2019 \u201cnon\u201d', '\'oui\' "non"'],
    ['Attendez\u2026', 'Attendez...'],
    ['a\tb', 'a b'],
    ['ligne 1\nligne 2', 'ligne 1\nligne 2'],
    ['a\u0000b\u0007c\u007fd\rE\u0085F', 'abcdEF'],
    ['Œuf à 2,50 € ✓', 'Œuf à 2,50 € ✓'],
  ])('%j → %j', (entree, attendu) => {
    expect(preparerTexte(entree)).toBe(attendu);
  });
});

describe('envelopper', () => {
  it.each<[string, number, string[]]>([
    ['Grande assiette de brochettes de boeuf grillé, frites maison et salade', 32, [
      'Grande assiette de brochettes de',
      'boeuf grillé, frites maison et',
      'salade',
    ]],
    ['A'.repeat(40), 32, ['A'.repeat(32), 'A'.repeat(8)]],
    [`début ${'B'.repeat(40)} fin`, 32, ['début', 'B'.repeat(32), 'BBBBBBBB fin']],
    ['  trop   de    blancs  ', 10, ['trop de', 'blancs']],
    ['', 32, ['']],
    ['un\n\ndeux', 32, ['un', '', 'deux']],
    ['éééé éé', 4, ['éééé', 'éé']],
    ['abc', 0, ['a', 'b', 'c']],
  ])('%j on %d columns', (texte, largeur, attendu) => {
    expect(envelopper(texte, largeur)).toEqual(attendu);
  });
});

describe('deuxColonnes', () => {
  it.each<[string, string, number, string[]]>([
    ['Sous-total', '5\u202f750 FCFA', 32, ['Sous-total            5 750 FCFA']],
    ['  125 carton de 6 x 10\u202f000 FCFA', '1\u202f250\u202f000 FCFA', 32, [
      '125 carton de 6 x',
      '10 000 FCFA       1 250 000 FCFA',
    ]],
    // A value of width − 1 characters goes on its own line, flush right.
    ['Total', 'X'.repeat(31), 32, ['Total', ` ${'X'.repeat(31)}`]],
    // One character short of that, the label is squeezed into a single column.
    ['Total', 'X'.repeat(30), 32, ['T', 'o', 't', 'a', `l ${'X'.repeat(30)}`]],
  ])('%j / %j on %d columns', (libelle, valeur, largeur, attendu) => {
    expect(deuxColonnes(libelle, valeur, largeur)).toEqual(attendu);
  });
});

describe('deNom', () => {
  it.each([
    ['Hôtel Okoumé', "d'Hôtel Okoumé"],
    [' Awa ', "d'Awa"],
    ['Éric', "d'Éric"],
    ['Paul Mba', 'de Paul Mba'],
  ])('%j → %j', (nom, attendu) => {
    expect(deNom(nom)).toBe(attendu);
  });
});
