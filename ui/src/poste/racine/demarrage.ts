// The till page's start-up: session (the stored one when the service is unreachable) -> roster
// (start locked?) -> the user's workspaces (snapshot "espaces" when unreachable) -> choice ->
// evaluation. Every sign-in or sign-out of another user runs it again; a newer run drops the
// results of an older one.

import { effect } from '@preact/signals';
import type { Session } from '@supabase/supabase-js';
import { journaliser, type CaissierConnu } from '../../pont/pont';
import { effacerSession, lireLocal, lireSession } from '../../commun/stockage';
import { lireSessionStockee } from '../hote/coffre';
import { lireSessionDuService, sessionCourante, suivreConnexions } from '../donnees/authentification';
import { lireEspaces } from '../donnees/espaces';
import { messageDe, noter, sonder } from '../donnees/joignable';
import { enregistrerCaissier, idMinuscule, lireCaissiers, lireNomProfil, nomProfil, sessionDepuisTexte, utilisateur } from '../connexion/session';
import { CLE_PASSAGE, modeVerrou } from '../verrou/verrou';
import { CLE_ESPACE, choisirEspace } from './espace';
import { courses, espaceCourant, espaces, etat, roster } from './etat';
import { evaluerEspace, veillerSignalement } from './evaluation';
import { signalerEtape, terminerOuverture } from './etapes';
import { suivreReseau } from './reseau';
import { demarrerRecherches } from '../accueil/miseAJour';

const demarrages = courses();
// The cashier this page was loaded for by a switch; read and removed once at load.
const passage = { userId: null as string | null };

// The client refreshes a session that expires within this margin before it answers anything.
const MARGE_EXPIRATION_MS = 90_000;

function expireBientot(s: Session): boolean {
  return typeof s.expires_at === 'number' && s.expires_at * 1000 - Date.now() < MARGE_EXPIRATION_MS;
}

async function lireSessionStockeeSansErreur(): Promise<Session | null> {
  try {
    return sessionDepuisTexte(await lireSessionStockee());
  } catch {
    return null;
  }
}

async function lireSessionDeDemarrage(): Promise<Session | null> {
  // An expired session would make the client retry its refresh for half a minute when the service
  // is away: ask the service's health first, and go on with the stored session when it is away.
  const stockee = await lireSessionStockeeSansErreur();
  if (stockee && expireBientot(stockee) && !(await sonder())) return stockee;
  const lecture = await lireSessionDuService();
  if (!('injoignable' in lecture)) return lecture.session;
  // The service cannot be reached: the stored session is used as it is.
  noter(false);
  return lireSessionStockeeSansErreur();
}

async function lireRoster(): Promise<CaissierConnu[]> {
  try {
    roster.value = await lireCaissiers();
  } catch {
    roster.value = [];
  }
  return roster.value;
}

/** Reads the roster again (after a PIN was set, for example). */
export const relireRoster = lireRoster;

/** Runs the start-up from the session question onwards. */
async function appliquerSession(session: Session | null): Promise<void> {
  const encore = demarrages.commencer();
  signalerEtape('verrou');
  utilisateur.value = session?.user ?? null;
  const caissiers = await lireRoster();
  if (!encore()) return;
  if (!session) {
    espaceCourant.value = null;
    etat.value = { nom: 'connexion', avecCaissiers: caissiers.some((c) => c.aUnPin) };
    return;
  }
  const user = session.user;
  if (passage.userId !== idMinuscule(user) && caissiers.some((c) => c.aUnPin)) modeVerrou.value = 'verrouille';
  // Offline the profile cannot be read: the name the station recorded at sign-in stands in.
  const nomConnu = caissiers.find((c) => c.userId.toLowerCase() === idMinuscule(user))?.nom ?? null;
  nomProfil.value = nomConnu;
  void lireNomProfil(user.id).then((nom) => {
    if (encore()) nomProfil.value = nom ?? nomConnu;
  });
  signalerEtape('espaces');
  try {
    const liste = await lireEspaces(user.id);
    if (!encore()) return;
    espaces.value = liste;
    const choix = choisirEspace(liste, lireLocal(CLE_ESPACE));
    if (!choix) {
      etat.value = { nom: 'espaces', erreur: null };
      return;
    }
    signalerEtape('poste');
    await evaluerEspace(choix, encore);
  } catch (e) {
    if (!encore()) return;
    espaces.value = [];
    etat.value = { nom: 'espaces', erreur: messageDe(e) };
  }
}

/** Starts the till page. */
export function demarrer(): void {
  passage.userId = lireSession(CLE_PASSAGE);
  effacerSession(CLE_PASSAGE);
  signalerEtape('session');
  // Leaving the start-up closes the opening window.
  effect(() => {
    if (etat.value.nom !== 'demarrage') terminerOuverture();
  });
  veillerSignalement();
  suivreReseau();
  demarrerRecherches();

  void (async () => {
    const session = await lireSessionDeDemarrage();
    let applique = session?.user.id ?? null;
    suivreConnexions((evenement, s) => {
      const id = s?.user.id ?? null;
      // A recovered or refreshed session of the same user is not a new sign-in.
      if (evenement === 'SIGNED_IN' && id === applique) return;
      applique = evenement === 'SIGNED_OUT' ? null : id;
      if (evenement === 'SIGNED_IN') {
        noter(true);
        modeVerrou.value = 'ouvert';
        if (s) passage.userId = idMinuscule(s.user);
      }
      // Client calls are not made from inside its own event callback.
      setTimeout(() => void appliquerSession(s), 0);
    });
    await appliquerSession(session);
  })().catch((e) => {
    journaliser.erreur(`démarrage du poste : ${messageDe(e)}`);
    etat.value = { nom: 'espaces', erreur: messageDe(e) };
  });
}

/** What every sign-in does once the session exists (password or Google). */
export async function apresConnexion(): Promise<void> {
  const session = await sessionCourante();
  modeVerrou.value = 'ouvert';
  if (session) await enregistrerCaissier(session.user);
  await lireRoster();
}
