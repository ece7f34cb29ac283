import { beforeEach, describe, expect, it } from 'vitest';
import { installerNavigateurFactice } from '../essai/navigateurFactice';
import { installerCoquilleDouble } from './double';
import { adresseExterneAcceptee, capacites, ecouter, emettre, HORS_COQUILLE, invoke, journal, ouvrir, version } from './pont';

beforeEach(installerNavigateurFactice);

describe('hors de la coquille', () => {
  it('refuse les commandes avec sa phrase et dégrade les autres services sans erreur', async () => {
    expect(Object.values(capacites()).some(Boolean)).toBe(false);
    await expect(invoke('tiroir_ouvrir')).rejects.toThrow(HORS_COQUILLE);
    expect(await invoke('caissiers_lister')).toEqual([]);
    expect(await version()).toBeNull();
    const arreter = await ecouter('demarrage-ecoute', () => {});
    arreter();
    await emettre('demarrage', 'demarrage-etape', 'session');
    expect(() => journal('info', 'rien')).not.toThrow();
  });
});

describe('dans la coquille', () => {
  beforeEach(() => installerCoquilleDouble({ caissiers: [{ userId: 'a', nom: 'Awa', pin: '1234' }], echecs: { tiroir_ouvrir: 'Aucun tiroir configuré.' } }));

  it('passe les arguments nommés et rend le résultat', async () => {
    expect(await invoke('caissier_verifier_pin', { userId: 'a', pin: '1234' })).toEqual({ verdict: 'correct' });
    expect(window.__DOUBLE__!.etat().appels.at(-1)).toEqual({ commande: 'caissier_verifier_pin', args: { userId: 'a', pin: '1234' } });
  });

  it("transforme le refus textuel de la station en Error portant le texte inchangé", async () => {
    const e = await invoke('tiroir_ouvrir').catch((x: unknown) => x);
    expect(e).toBeInstanceOf(Error);
    expect((e as Error).message).toBe('Aucun tiroir configuré.');
  });

  it("n'ouvre que des adresses web, mail ou téléphone", async () => {
    await expect(ouvrir('javascript:alert(1)')).rejects.toThrow();
    await ouvrir('https://quillmark.example/aide');
    expect(window.__DOUBLE__!.etat().ouverts).toEqual(['https://quillmark.example/aide']);
    const cas: [string, boolean][] = [
      ['file:///etc/passwd', false],
      ['mailto:aide@quillmark.example', true],
      ['tel:+237600000000', true],
      ['HTTPS://QUILLMARK.EXAMPLE/', true],
      ['https://', false],
      ['tel:', false],
      ['data:text/html,x', false],
    ];
    for (const [url, accepte] of cas) expect(adresseExterneAcceptee(url), url).toBe(accepte);
  });
});
