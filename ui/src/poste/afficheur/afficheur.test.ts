import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installerNavigateurFactice } from '../../essai/navigateurFactice';
import { installerCoquilleDouble, type OptionsDouble } from '../../pont/double';
import { etatEncaissee, etatRepos, etatVente } from '../../regles/afficheur/afficheur';
import { CLE_AFFICHEUR } from '../../regles/afficheur/ecrans';
import { etat } from '../racine/etat';
import { nomDuCommerce } from '../racine/contexte';
import { modeVerrou } from '../verrou/verrou';
import { fermerFenetre, fenetresOuvertes, ouvrirFenetre } from '../accueil/fenetres';
import { afficheurOuvert, ecranAfficheur } from './etat';
import { leverRepos, montrerSurAfficheur, oublierEnvoi } from './envoi';
import { fermerAfficheur, ouvrirAfficheur } from './ouverture';
import { relierPanier, suivreAfficheur } from './suivi';
import { signal } from '@preact/signals';
import type { EtatAfficheur } from '../../regles/afficheur/afficheur';

const ECRANS = [
  { id: 'DP-1', largeur: 1920, hauteur: 1080, principal: true, celuiDuPoste: true },
  { id: 'HDMI-2', largeur: 1024, hauteur: 600, principal: false, celuiDuPoste: false },
];
const panier = etatVente('Chez Ada', 'XAF', [{ productId: 'p', productName: 'Bière', unit: 'bouteille', quantity: 2, unitPrice: 750, available: 9 }], {
  sousTotal: 1500,
  remise: 0,
  total: 1500,
});

let arreter = () => {};
const double = () => window.__DOUBLE__!.etat();
const envois = () => double().emissions.filter((e) => e.evenement === 'afficheur-etat').map((e) => e.charge);
const dernierEnvoi = () => envois().at(-1);
const ouvertures = () => double().appels.filter((a) => a.commande === 'afficheur_ouvrir').map((a) => a.args.ecran);
const patienter = () => vi.advanceTimersByTimeAsync(0);

async function demarrer(options: OptionsDouble = {}, memoire?: unknown): Promise<void> {
  if (memoire !== undefined) localStorage.setItem(CLE_AFFICHEUR, JSON.stringify(memoire));
  installerCoquilleDouble({ ecrans: ECRANS, ...options });
  arreter = suivreAfficheur();
  await patienter();
}

beforeEach(() => {
  vi.useFakeTimers();
  installerNavigateurFactice();
  oublierEnvoi();
  afficheurOuvert.value = false;
  ecranAfficheur.value = null;
  etat.value = { nom: 'demarrage' };
  modeVerrou.value = 'ouvert';
  nomDuCommerce.value = 'Chez Ada';
  fenetresOuvertes.value = [];
});

afterEach(() => {
  arreter();
  vi.useRealTimers();
});

describe('what the till sends to the display', () => {
  it('sends the cart while the till is open, and only the welcome screen while it is locked or away', async () => {
    await demarrer({ afficheurOuvert: true });
    etat.value = { nom: 'poste' };
    montrerSurAfficheur(panier);
    expect(dernierEnvoi()).toEqual(panier);
    modeVerrou.value = 'verrouille';
    expect(dernierEnvoi()).toEqual(etatRepos('Chez Ada', 'XAF'));
    modeVerrou.value = 'ouvert';
    expect(dernierEnvoi()).toEqual(panier);
    etat.value = { nom: 'espaces', erreur: null };
    expect(dernierEnvoi()).toEqual(etatRepos('Chez Ada', 'XAF'));
    expect(double().emissions.every((e) => e.fenetre === 'afficheur')).toBe(true);
  });

  it('lets the training sale show its cart before the till is open', async () => {
    await demarrer({ afficheurOuvert: true });
    etat.value = { nom: 'caissiere' };
    leverRepos(true);
    montrerSurAfficheur(panier);
    expect(dernierEnvoi()).toEqual(panier);
    leverRepos(false);
    expect(dernierEnvoi()).toMatchObject({ phase: 'repos' });
  });

  it('shows the cashed sale for 15 s, unless another state comes first', async () => {
    await demarrer({ afficheurOuvert: true });
    etat.value = { nom: 'poste' };
    const encaissee = etatEncaissee('Chez Ada', 'XAF', 'T-12', 'cash', 4750, 5000);
    montrerSurAfficheur(encaissee);
    expect(dernierEnvoi()).toMatchObject({ phase: 'encaissee', recu: 5000, monnaie: 250 });
    await vi.advanceTimersByTimeAsync(14_999);
    expect(dernierEnvoi()).toEqual(encaissee);
    await vi.advanceTimersByTimeAsync(1);
    expect(dernierEnvoi()).toEqual(etatRepos('Chez Ada', 'XAF'));

    montrerSurAfficheur(encaissee);
    await vi.advanceTimersByTimeAsync(5_000);
    montrerSurAfficheur(panier);
    await vi.advanceTimersByTimeAsync(20_000);
    expect(dernierEnvoi()).toEqual(panier);
  });

  it("follows a cart published as a signal, its rest state keeping the workspace's name, and its training flag", async () => {
    await demarrer({ afficheurOuvert: true });
    nomDuCommerce.value = 'Maquis Le Baobab';
    etat.value = { nom: 'caissiere' };
    const etatPanier = signal<EtatAfficheur>(etatRepos('Quillmark', 'XAF'));
    const entrainement = signal(false);
    const delier = relierPanier(etatPanier, entrainement);
    entrainement.value = true;
    etatPanier.value = panier;
    expect(dernierEnvoi()).toEqual(panier);
    entrainement.value = false;
    expect(dernierEnvoi()).toMatchObject({ phase: 'repos' });
    etat.value = { nom: 'poste' };
    expect(dernierEnvoi()).toEqual(panier);
    etatPanier.value = etatRepos('Quillmark', 'XAF');
    expect(dernierEnvoi()).toEqual(etatRepos('Maquis Le Baobab', 'XAF'));
    delier();
  });

  it('drops the cart when the counter window closes', async () => {
    await demarrer({ afficheurOuvert: true });
    etat.value = { nom: 'poste' };
    ouvrirFenetre('comptoir');
    montrerSurAfficheur(panier);
    fermerFenetre('comptoir');
    expect(dernierEnvoi()).toEqual(etatRepos('Chez Ada', 'XAF'));
  });

  it('sends nothing to a closed display, and the current state as soon as the display says it is ready', async () => {
    await demarrer();
    etat.value = { nom: 'poste' };
    montrerSurAfficheur(panier);
    expect(envois()).toEqual([]);
    window.__DOUBLE__!.declencher('afficheur-pret');
    expect(envois()).toEqual([panier]);
    window.__DOUBLE__!.declencher('afficheur-ferme');
    montrerSurAfficheur(null);
    expect(envois()).toEqual([panier]);
  });
});

describe('opening, closing and reopening the display', () => {
  it('remembers the monitor it opened on and where it was closed', async () => {
    await demarrer();
    etat.value = { nom: 'poste' };
    await ouvrirAfficheur('HDMI-2');
    expect(JSON.parse(localStorage.getItem(CLE_AFFICHEUR)!)).toEqual({ ouvert: true, ecran: 'HDMI-2' });
    expect(double().journal).toContainEqual({ niveau: 'info', message: 'écran client ouvert sur HDMI-2' });
    expect(dernierEnvoi()).toEqual(etatRepos('Chez Ada', 'XAF'));
    await fermerAfficheur();
    expect(afficheurOuvert.value).toBe(false);
    expect(JSON.parse(localStorage.getItem(CLE_AFFICHEUR)!)).toEqual({ ouvert: false, ecran: 'HDMI-2' });
  });

  it.each<[string, unknown, OptionsDouble, unknown[]]>([
    ['on the same external monitor', { ouvert: true, ecran: 'HDMI-2' }, {}, ['HDMI-2']],
    ['not when that monitor is gone', { ouvert: true, ecran: 'HDMI-2' }, { ecrans: [ECRANS[0]!] }, []],
    ["not on the till's own monitor", { ouvert: true, ecran: 'DP-1' }, {}, []],
    ['not when it was closed', { ouvert: false, ecran: 'HDMI-2' }, {}, []],
    ['not when it is already open', { ouvert: true, ecran: 'HDMI-2' }, { afficheurOuvert: true }, []],
  ])('reopens at start %s', async (_, memoire, options, attendu) => {
    await demarrer(options, memoire);
    expect(ouvertures()).toEqual([]);
    etat.value = { nom: 'poste' };
    await patienter();
    etat.value = { nom: 'espaces', erreur: null };
    etat.value = { nom: 'poste' };
    await patienter();
    expect(ouvertures()).toEqual(attendu);
  });

  it('logs a reopening that fails', async () => {
    await demarrer({ echecs: { ecrans_lister: 'Écrans illisibles.' } }, { ouvert: true, ecran: 'HDMI-2' });
    etat.value = { nom: 'poste' };
    await patienter();
    expect(double().journal).toContainEqual({ niveau: 'alerte', message: 'écran client non rouvert : Écrans illisibles.' });
  });

  it('outside the shell, refuses to open with its sentence', async () => {
    arreter = suivreAfficheur();
    await expect(ouvrirAfficheur('HDMI-2')).rejects.toThrow("L'écran client n'existe que dans le poste installé.");
    await expect(fermerAfficheur()).resolves.toBeUndefined();
  });
});
