import { describe, expect, it } from 'vitest';
import { ETAPES, estEtape, pourcentage, rappel } from './etapes';

describe("écran d'ouverture", () => {
  it('avance la barre par cinquièmes', () => {
    expect(ETAPES.map(pourcentage)).toEqual([0, 20, 40, 60, 80, 100]);
  });

  it("n'accepte que les six noms d'étape", () => {
    expect(estEtape('verrou')).toBe(true);
    for (const v of [3, 'VERROU', '', null, { etape: 'pret' }]) expect(estEtape(v)).toBe(false);
  });

  it.each([
    ['session', 2499, null],
    ['session', 2500, 'Encore un instant…'],
    ['poste', 3000, "C'est presque prêt…"],
    ['pret', 9000, null],
    ['interface', 7000, 'Chargement plus long que d’habitude…'],
    ['session', 8000, 'Connexion lente, le poste patiente…'],
    ['espaces', 8000, 'Connexion lente, le poste patiente…'],
    ['poste', 8000, 'Connexion lente, le poste patiente…'],
    ['verrou', 8000, 'Encore quelques secondes…'],
  ] as const)('rappel de %s après %i ms', (etape, ms, attendu) => {
    expect(rappel(etape, ms)).toBe(attendu);
  });
});
