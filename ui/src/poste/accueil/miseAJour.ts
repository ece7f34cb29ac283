// Update checks and installation for the whole page. The station's updater is asked at fixed
// moments (8 s after start, then hourly, and when the network returns or the page comes back after
// 15 minutes); one check runs at a time and every caller shares it. A version found is announced
// once per page and version, and known to the top bar's button; nothing is installed without a user.

import { effect, signal } from '@preact/signals';
import {
  capacites,
  ecouter,
  EVENEMENT_PROGRESSION_MAJ,
  invoke,
  journaliser,
  redemarrer,
  type MiseAJourTrouvee,
  type ProgressionMaj,
} from '../../pont/pont';
import { notificationVersion } from '../../regles/accueil/notifications';
import { avisVersion, MAJ_HORS_POSTE, suivreProgression, TELECHARGEMENT_VIDE, type Telechargement } from '../../regles/maj/maj';
import { annoncer } from '../composants/avis';
import { messageDe } from '../donnees/joignable';
import { publier } from '../notifications/centre';
import { etat } from '../racine/etat';
import { ouvrirFenetre } from './fenetres';

export const PREMIERE_RECHERCHE_MS = 8_000;
export const INTERVALLE_RECHERCHE_MS = 3_600_000;
export const ANCIENNETE_RELANCE_MS = 900_000;
export const DELAI_RECHERCHE_MS = 15_000;

/** A newer station version known to the till, for the top bar's button. */
export const versionDisponible = signal<string | null>(null);
/** The last check's outcome: the version found (null: up to date), or its error. */
export const miseAJour = signal<MiseAJourTrouvee | null>(null);
export const erreurRecherche = signal<string | null>(null);
export const rechercheFaite = signal(false);
export const rechercheEnCours = signal(false);

export type ModeRecherche = 'automatique' | 'manuel';

const etatPage = {
  enVol: null as Promise<MiseAJourTrouvee | null> | null,
  derniere: null as number | null,
  trouvees: new Set<string>(),
  annoncees: new Set<string>(),
};

/** Forgets the page's checks (tests start each case on a fresh page). */
export function oublierRecherches(): void {
  etatPage.enVol = null;
  etatPage.derniere = null;
  etatPage.trouvees.clear();
  etatPage.annoncees.clear();
  versionDisponible.value = null;
  miseAJour.value = null;
  erreurRecherche.value = null;
  rechercheFaite.value = false;
  rechercheEnCours.value = false;
}

function connecte(): boolean {
  const n = etat.peek().nom;
  return n !== 'connexion' && n !== 'espaces' && n !== 'demarrage';
}

function annoncerUneFois(m: MiseAJourTrouvee): void {
  if (etatPage.annoncees.has(m.version)) return;
  etatPage.annoncees.add(m.version);
  const avec = connecte();
  const { titre, detail } = avisVersion(m.version, avec);
  annoncer({
    ton: 'info',
    titre,
    detail,
    action: avec && etat.peek().nom === 'poste' ? { libelle: 'Voir', faire: () => ouvrirFenetre('reglages') } : undefined,
  });
  publier('version', [notificationVersion(m.version)]);
}

async function demander(mode: ModeRecherche): Promise<MiseAJourTrouvee | null> {
  etatPage.derniere = Date.now();
  rechercheEnCours.value = true;
  try {
    const m = await invoke('maj_rechercher', { delaiMs: DELAI_RECHERCHE_MS });
    erreurRecherche.value = null;
    miseAJour.value = m;
    versionDisponible.value = m?.version ?? null;
    if (m) {
      if (!etatPage.trouvees.has(m.version)) {
        etatPage.trouvees.add(m.version);
        journaliser.info(`mise à jour disponible : ${m.version}`);
      }
      annoncerUneFois(m);
    }
    return m;
  } catch (e) {
    const texte = messageDe(e);
    if (mode === 'automatique') journaliser.info(`recherche de mise à jour échouée : ${texte}`);
    else journaliser.alerte(`recherche de mise à jour échouée : ${texte}`);
    erreurRecherche.value = texte;
    throw new Error(texte);
  } finally {
    rechercheFaite.value = true;
    rechercheEnCours.value = false;
  }
}

/** Asks the updater for a newer version; a check already running is shared. */
export function rechercherMiseAJour(mode: ModeRecherche): Promise<MiseAJourTrouvee | null> {
  if (!etatPage.enVol) {
    etatPage.enVol = demander(mode).finally(() => {
      etatPage.enVol = null;
    });
  }
  return etatPage.enVol;
}

function automatique(): void {
  rechercherMiseAJour('automatique').catch(() => {
    // Logged; automatic checks say nothing else.
  });
}

// Before the first check (8 s after the start) there is nothing to renew: the window being shown
// at start-up is not a return of the page.
function relancerSiAncienne(): void {
  const d = etatPage.derniere;
  if (d !== null && Date.now() - d >= ANCIENNETE_RELANCE_MS) automatique();
}

/** Starts the automatic checks of this page (in the station only); answers how to stop them. */
export function demarrerRecherches(): () => void {
  if (!capacites().majs) return () => {};
  let horloge: ReturnType<typeof setInterval> | undefined;
  const premiere = setTimeout(() => {
    automatique();
    horloge = setInterval(automatique, INTERVALLE_RECHERCHE_MS);
  }, PREMIERE_RECHERCHE_MS);
  const visibilite = () => {
    if (document.visibilityState === 'visible') relancerSiAncienne();
  };
  window.addEventListener('online', relancerSiAncienne);
  document.addEventListener('visibilitychange', visibilite);
  // A version found before the workspace was open reaches its notification centre once it is.
  const arreterPublication = effect(() => {
    const m = miseAJour.value;
    if (m && etat.value.nom === 'poste') publier('version', [notificationVersion(m.version)]);
  });
  return () => {
    clearTimeout(premiere);
    if (horloge !== undefined) clearInterval(horloge);
    window.removeEventListener('online', relancerSiAncienne);
    document.removeEventListener('visibilitychange', visibilite);
    arreterPublication();
  };
}

/**
 * Downloads, checks and installs `version`, reporting the download, then restarts the station.
 * Rejects with the station's sentence; the station then keeps running its version.
 */
export async function installerMiseAJour(
  version: string,
  suivre: (t: Telechargement, signatureVerifiee: boolean) => void,
): Promise<void> {
  if (!capacites().majs) throw new Error(MAJ_HORS_POSTE);
  journaliser.info(`installation de la version ${version}`);
  let t = TELECHARGEMENT_VIDE;
  suivre(t, false);
  const arreter = await ecouter<ProgressionMaj>(EVENEMENT_PROGRESSION_MAJ, (p) => {
    t = suivreProgression(t, p);
    suivre(t, p.evenement === 'Finished');
  });
  try {
    await invoke('maj_installer', { version });
  } finally {
    arreter();
  }
  await redemarrer();
}
