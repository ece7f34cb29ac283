import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installerNavigateurFactice } from '../../essai/navigateurFactice';
import { installerCoquilleDouble, type OptionsDouble } from '../../pont/double';
import { avisAffiches } from '../composants/avis';
import { espaceCourant, etat } from '../racine/etat';
import { utilisateur } from '../connexion/session';
import { centre } from '../notifications/centre';
import {
  demarrerRecherches,
  erreurRecherche,
  installerMiseAJour,
  oublierRecherches,
  rechercherMiseAJour,
  versionDisponible,
} from './miseAJour';

const MAJ = { version: '0.2.0', notes: 'Plus rapide', date: '2026-12-14T09:00:00Z' };

// The page's events: `online` on the window, `visibilitychange` on the document.
function installerEvenements() {
  const cibles = { window: new EventTarget(), document: new EventTarget() };
  const g = globalThis as unknown as Record<string, unknown>;
  g.addEventListener = cibles.window.addEventListener.bind(cibles.window);
  g.removeEventListener = cibles.window.removeEventListener.bind(cibles.window);
  const doc = { visibilityState: 'visible', hasFocus: () => true, addEventListener: cibles.document.addEventListener.bind(cibles.document), removeEventListener: cibles.document.removeEventListener.bind(cibles.document) };
  g.document = doc;
  return {
    enLigne: () => cibles.window.dispatchEvent(new Event('online')),
    visible: () => cibles.document.dispatchEvent(new Event('visibilitychange')),
  };
}

function station(options: OptionsDouble = {}) {
  installerCoquilleDouble({ maj: MAJ, ...options });
  return window.__DOUBLE__!;
}
const recherches = () => window.__DOUBLE__!.etat().appels.filter((a) => a.commande === 'maj_rechercher').length;

beforeEach(() => {
  installerNavigateurFactice();
  oublierRecherches();
  avisAffiches.value = [];
  etat.value = { nom: 'poste' };
});
afterEach(() => vi.useRealTimers());

describe('recherche de mise à jour', () => {
  it('partage une recherche en cours entre tous ceux qui la demandent', async () => {
    station();
    const [a, b] = await Promise.all([rechercherMiseAJour('automatique'), rechercherMiseAJour('manuel')]);
    expect(a).toEqual(MAJ);
    expect(b).toBe(a);
    expect(recherches()).toBe(1);
    await rechercherMiseAJour('manuel');
    expect(recherches()).toBe(2);
    expect(versionDisponible.value).toBe('0.2.0');
  });

  it("annonce une version une fois par page, puis chaque nouvelle version", async () => {
    const d = station();
    installerEvenements();
    espaceCourant.value = { kind: 'personal', userId: 'u1', nom: 'Espace personnel' };
    utilisateur.value = { id: 'u1' } as typeof utilisateur.value;
    centre.value = [];
    await rechercherMiseAJour('automatique');
    await rechercherMiseAJour('automatique');
    expect(avisAffiches.value.map((a) => [a.titre, a.detail, a.action])).toEqual([
      ['Mise à jour 0.2.0 disponible', 'Installez-la à un moment calme : le poste se ferme quelques secondes.', 'Voir'],
    ]);
    expect(centre.value.map((e) => [e.notification.titre, e.notification.cible])).toEqual([['Version 0.2.0 du poste disponible', 'reglages']]);
    expect(d.etat().journal.filter((l) => l.message.startsWith('mise à jour disponible'))).toEqual([
      { niveau: 'info', message: 'mise à jour disponible : 0.2.0' },
    ]);
    station({ maj: { ...MAJ, version: '0.2.1' } });
    etat.value = { nom: 'connexion', avecCaissiers: false };
    await rechercherMiseAJour('automatique');
    expect(avisAffiches.value.at(-1)).toMatchObject({
      titre: 'Mise à jour 0.2.1 disponible',
      detail: "Elle s'installe depuis Réglages du poste, une fois connecté.",
      action: undefined,
    });
  });

  it("journalise l'échec en info pour une recherche automatique, en alerte sinon, et rend la phrase", async () => {
    const d = station({ echecs: { maj_rechercher: 'Serveur de mises à jour injoignable (connexion refusée).' } });
    await expect(rechercherMiseAJour('automatique')).rejects.toThrow('Serveur de mises à jour injoignable (connexion refusée).');
    await expect(rechercherMiseAJour('manuel')).rejects.toThrow();
    expect(d.etat().journal).toEqual([
      { niveau: 'info', message: 'recherche de mise à jour échouée : Serveur de mises à jour injoignable (connexion refusée).' },
      { niveau: 'alerte', message: 'recherche de mise à jour échouée : Serveur de mises à jour injoignable (connexion refusée).' },
    ]);
    expect(erreurRecherche.value).toBe('Serveur de mises à jour injoignable (connexion refusée).');
    expect(avisAffiches.value).toEqual([]);
  });

  it("hors de l'application du poste, refuse avec sa phrase", async () => {
    await expect(rechercherMiseAJour('manuel')).rejects.toThrow("Les mises à jour ne s'installent que dans l'application du poste.");
  });

  it('cherche 8 s après le départ, puis chaque heure, et au retour du réseau ou de la page après 15 min', async () => {
    vi.useFakeTimers();
    const ev = installerEvenements();
    station();
    const arreter = demarrerRecherches();
    ev.visible(); // the window shown at start-up
    await vi.advanceTimersByTimeAsync(7_999);
    expect(recherches()).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(recherches()).toBe(1);
    await vi.advanceTimersByTimeAsync(14 * 60_000);
    ev.enLigne();
    ev.visible();
    await vi.advanceTimersByTimeAsync(0);
    expect(recherches()).toBe(1);
    await vi.advanceTimersByTimeAsync(60_000);
    ev.enLigne();
    ev.visible();
    await vi.advanceTimersByTimeAsync(0);
    expect(recherches()).toBe(2);
    await vi.advanceTimersByTimeAsync(3_600_000 - 15 * 60_000);
    expect(recherches()).toBe(3);
    arreter();
    await vi.advanceTimersByTimeAsync(3_600_000);
    expect(recherches()).toBe(3);
  });
});

describe('installation', () => {
  it('suit le téléchargement, puis redémarre le poste', async () => {
    const d = station({ installation: { total: 300, morceaux: [100, 100, 100] } });
    const vus: Array<[number, number, boolean]> = [];
    await installerMiseAJour('0.2.0', (t, v) => vus.push([t.total, t.recu, v]));
    expect(vus).toEqual([[0, 0, false], [300, 0, false], [300, 100, false], [300, 200, false], [300, 300, false], [300, 300, true]]);
    expect(d.etat().journal).toContainEqual({ niveau: 'info', message: 'installation de la version 0.2.0' });
    expect(d.etat().redemarrages).toBe(1);
  });

  it("ne redémarre pas quand la station refuse le paquet", async () => {
    const d = station({ installation: { total: 10, morceaux: [10], echec: 'La signature ne correspond pas au paquet téléchargé.' } });
    await expect(installerMiseAJour('0.2.0', () => {})).rejects.toThrow('La signature ne correspond pas au paquet téléchargé.');
    expect(d.etat().redemarrages).toBe(0);
  });
});
