import { beforeEach, describe, expect, it } from 'vitest';
import { installerNavigateurFactice } from '../../essai/navigateurFactice';
import { installerCoquilleDouble } from '../../pont/double';
import { adaptateurCoffre, CLE_SESSION } from '../hote/coffre';
import { ajouterChiffre, effacerChiffre, pinComplet, toucheClavier } from '../composants/pave';
import { changerDeCaissier, CLE_PASSAGE, emailConnu, issueVerdict, SANS_COPIE, SANS_PIN } from './verrou';

describe('pavé PIN', () => {
  it('tient de 4 à 6 chiffres', () => {
    let s = '';
    for (const c of '1234567') s = ajouterChiffre(s, c);
    expect(s).toBe('123456');
    expect(ajouterChiffre('12', 'a')).toBe('12');
    expect(effacerChiffre(s)).toBe('12345');
    expect([pinComplet('123'), pinComplet('1234'), pinComplet('123456')]).toEqual([false, true, true]);
    expect([toucheClavier('7'), toucheClavier('Backspace'), toucheClavier('Enter'), toucheClavier('a')]).toEqual([
      { type: 'chiffre', chiffre: '7' },
      { type: 'effacer' },
      { type: 'valider' },
      null,
    ]);
  });
});

describe('verdicts du PIN', () => {
  it.each([
    [{ verdict: 'correct' }, 'a', 'A', { type: 'ouvrir' }],
    [{ verdict: 'correct' }, 'b', 'a', { type: 'changer' }],
    [{ verdict: 'correct' }, 'b', null, { type: 'changer' }],
    [{ verdict: 'incorrect', essaisRestants: 3 }, 'a', 'a', { type: 'incorrect', message: 'Code incorrect. 3 essais avant blocage.' }],
    [{ verdict: 'incorrect', essaisRestants: 1 }, 'a', 'a', { type: 'incorrect', message: 'Code incorrect. 1 essai avant blocage.' }],
    [{ verdict: 'bloque' }, 'a', 'a', { type: 'bloque' }],
    [{ verdict: 'sansPin' }, 'a', 'a', { type: 'erreur', message: SANS_PIN }],
    [{ verdict: 'inconnu' }, 'a', 'a', { type: 'erreur', message: SANS_PIN }],
  ] as const)('%j pour %s (courant %s)', (v, cible, courant, attendu) => expect(issueVerdict(v, cible, courant)).toEqual(attendu));
});

describe('changement de caissier', () => {
  beforeEach(installerNavigateurFactice);

  it('échange les sessions gardées puis recharge la page, dans cet ordre', async () => {
    installerCoquilleDouble({ coffre: { [CLE_SESSION]: 'session-a-fraiche', [`${CLE_SESSION}-c-b`]: 'session-b' } });
    const ordre: string[] = [];
    await changerDeCaissier('B', 'A', {
      stockage: adaptateurCoffre,
      arreterRafraichissement: () => void ordre.push('arret'),
      recharger: () => {
        ordre.push('recharge');
        ordre.push(JSON.stringify(window.__DOUBLE__!.etat().coffre));
      },
    });
    expect(ordre[0]).toBe('arret');
    expect(ordre[1]).toBe('recharge');
    expect(JSON.parse(ordre[2]!)).toEqual({
      [CLE_SESSION]: 'session-b',
      [`${CLE_SESSION}-c-a`]: 'session-a-fraiche',
      [`${CLE_SESSION}-c-b`]: 'session-b',
    });
    expect(sessionStorage.getItem(CLE_PASSAGE)).toBe('b');
    expect(window.__DOUBLE__!.etat().journal).toContainEqual({ niveau: 'info', message: 'changement de caissier : a -> b' });
  });

  it("refuse sans copie de la session visée, sans rien toucher", async () => {
    installerCoquilleDouble({ coffre: { [CLE_SESSION]: 'session-a' } });
    let recharge = false;
    await expect(
      changerDeCaissier('b', 'a', { stockage: adaptateurCoffre, arreterRafraichissement: () => {}, recharger: () => (recharge = true) }),
    ).rejects.toThrow(SANS_COPIE);
    expect(recharge).toBe(false);
    expect(window.__DOUBLE__!.etat().coffre).toEqual({ [CLE_SESSION]: 'session-a' });
  });
});

describe("l'e-mail d'un caissier bloqué", () => {
  beforeEach(installerNavigateurFactice);
  const session = (id: string, email: string) => JSON.stringify({ access_token: 'x', user: { id, email } });

  it.each([
    ['sa copie', { [`${CLE_SESSION}-c-b`]: session('B', 'junior@maquis.cm') }, 'junior@maquis.cm'],
    ['la session en cours quand elle est la sienne', { [CLE_SESSION]: session('b', 'junior@maquis.cm') }, 'junior@maquis.cm'],
    ["pas celle d'un autre", { [CLE_SESSION]: session('a', 'awa@maquis.cm') }, undefined],
    ['pas une copie illisible', { [`${CLE_SESSION}-c-b`]: '{', [CLE_SESSION]: session('b', 'junior@maquis.cm') }, 'junior@maquis.cm'],
    ['rien sans session gardée', {}, undefined],
  ])('vient de %s', async (_, coffre, attendu) => {
    installerCoquilleDouble({ coffre });
    expect(await emailConnu('b', adaptateurCoffre)).toBe(attendu);
  });
});
