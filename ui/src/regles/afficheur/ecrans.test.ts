import { describe, expect, it } from 'vitest';
import { descriptionEcran, lireEcrans, lireMemoireAfficheur } from './ecrans';

const ecran = { id: '\\\\.\\DISPLAY2', largeur: 1024, hauteur: 768, principal: false, celuiDuPoste: false };

describe('the monitors of the window client', () => {
  it('keeps only well-formed monitors', () => {
    expect(lireEcrans([ecran, { id: '', largeur: 1, hauteur: 1 }, { id: 'x', largeur: -1, hauteur: 2 }, 'HDMI', null])).toEqual([ecran]);
    expect(lireEcrans(null)).toEqual([]);
  });

  it.each<[string, Partial<typeof ecran>, 'windows' | 'linux' | null, string]>([
    ["the till's own, even when it is the main one", { celuiDuPoste: true, principal: true }, 'windows', 'Écran du caissier — essai dans une fenêtre'],
    ['the main monitor', { principal: true }, 'windows', 'Écran principal de Windows'],
    ['the main monitor on Linux', { principal: true }, 'linux', 'Écran principal du système'],
    ['any other', {}, null, 'Plein écran'],
  ])('names %s', (_, drapeaux, systeme, mode) => {
    expect(descriptionEcran({ ...ecran, ...drapeaux }, 1, systeme)).toEqual({ nom: 'Écran 2', taille: '1024 × 768', mode });
  });

  it.each<[string | null, { ouvert: boolean; ecran: string | null }]>([
    [null, { ouvert: false, ecran: null }],
    ['{"ouvert":true,"ecran":"HDMI-2"}', { ouvert: true, ecran: 'HDMI-2' }],
    ['{"ouvert":"oui","ecran":""}', { ouvert: false, ecran: null }],
    ['pas du JSON', { ouvert: false, ecran: null }],
  ])('reads the stored memory %s', (texte, attendu) => {
    expect(lireMemoireAfficheur(texte)).toEqual(attendu);
  });
});
