import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installerNavigateurFactice } from '../../essai/navigateurFactice';
import { installerCoquilleDouble } from '../../pont/double';

beforeEach(() => {
  installerNavigateurFactice();
  vi.useFakeTimers();
});
afterEach(() => vi.useRealTimers());

describe("étapes envoyées à l'écran d'ouverture", () => {
  it("avance sans reculer, répond à l'écoute, finit par pret puis referme l'écran 450 ms plus tard", async () => {
    installerCoquilleDouble({ echecs: { demarrage_termine: 'fenêtre introuvable' } });
    const { ecouterOuverture, signalerEtape, terminerOuverture } = await import('./etapes');
    ecouterOuverture();
    signalerEtape('session');
    signalerEtape('interface');
    await vi.advanceTimersByTimeAsync(0);
    window.__DOUBLE__!.declencher('demarrage-ecoute');
    terminerOuverture();
    signalerEtape('poste');
    window.__DOUBLE__!.declencher('demarrage-ecoute');
    await vi.advanceTimersByTimeAsync(449);
    const etat = window.__DOUBLE__!.etat();
    expect(etat.emissions.map((e) => `${e.fenetre}:${e.charge}`)).toEqual(['demarrage:interface', 'demarrage:session', 'demarrage:session', 'demarrage:pret']);
    expect(etat.appels.filter((a) => a.commande === 'demarrage_termine')).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(etat.appels.filter((a) => a.commande === 'demarrage_termine')).toHaveLength(1);
    expect(etat.journal).toEqual([{ niveau: 'alerte', message: "écran d'ouverture non refermé : fenêtre introuvable" }]);
  });
});
