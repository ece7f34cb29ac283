import { describe, expect, it } from 'vitest';
import { lireSysteme, mot, MOTS_SYSTEME } from './systeme';

describe('the words that name the system', () => {
  it.each([
    ['theme', 'Thème de Windows', 'Thème du système'],
    ['notifications', 'Notifications Windows', 'Notifications du système'],
    ['essayerNotification', 'Essayer une notification Windows', 'Essayer une notification du système'],
    ['dialogueImpression', "Dialogue d'impression de Windows", "Dialogue d'impression du système"],
    [
      'noteRecu',
      "« Reçu » veut dire que l'imprimante a pris le travail dans la file de Windows : seul le papier qui sort prouve l'impression.",
      "« Reçu » veut dire que l'imprimante a pris le travail dans la file du système d'impression : seul le papier qui sort prouve l'impression.",
    ],
    ['ecranPrincipal', 'Écran principal de Windows', 'Écran principal du système'],
  ] as const)('%s', (cle, windows, linux) => {
    expect(mot(cle, 'windows')).toBe(windows);
    expect(mot(cle, 'linux')).toBe(linux);
  });

  it('names Windows on Windows only; an unknown system gets the neutral words', () => {
    for (const cle of MOTS_SYSTEME) {
      expect(mot(cle, 'windows')).toContain('Windows');
      expect(mot(cle, 'linux')).not.toContain('Windows');
      expect(mot(cle, null)).toBe(mot(cle, 'linux'));
    }
  });

  it('fills the place of a name', () => {
    expect(mot('imprimanteDesinstallee', 'windows', 'EPSON')).toBe(
      "L'imprimante « EPSON » n'est plus installée dans Windows. Rebranchez-la ou choisissez-en une autre.",
    );
  });

  it.each([
    ['windows', 'windows'],
    ['linux', 'linux'],
    ['Windows', null],
    [undefined, null],
    [3, null],
  ])('reads the station answer %j', (valeur, attendu) => {
    expect(lireSysteme(valeur)).toBe(attendu);
  });
});
