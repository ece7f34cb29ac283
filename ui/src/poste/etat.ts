// The till page's root state and its start-up. One state at a time:
//
//   demarrage --session question answered--> connexion | espaces | maintenance | bloque
//                                             | ouverture | caissiere | poste
//
// Start-up: session (stored session when the service is unreachable) -> roster (lock?) -> the
// user's spaces (snapshot "espaces" when unreachable) -> choice -> evaluation of the chosen space
// (platform check and station check-in together). Every sign-in or sign-out of another user runs it
// again; a newer run makes the older one drop its results.

import { computed, effect, signal } from '@preact/signals';
import { isAuthRetryableFetchError, type Session, type SupabaseClient } from '@supabase/supabase-js';
import { dansCoquille, invoke, journaliser, type CaissierConnu } from '../pont/pont';
import { effacerLocal, effacerSession, ecrireLocal, lireLocal, lireSession } from '../theme/stockage';
import { CLE_SESSION, lireSessionStockee, stockageSession } from './hote/coffre';
import {
  choisirEspace,
  CLE_ESPACE,
  cleEspace,
  espacesDepuisAdhesions,
  espacesDepuisInstantane,
  type Espace,
} from './espaces/espace';
import { verifierPlateforme } from './espaces/plateforme';
import { bloquant, INTERVALLE_SIGNALEMENT_MS, signalerPoste, type VerdictPoste } from './espaces/signalement';
import { cleCopie, enregistrerCaissier, idMinuscule, lireCaissiers, lireNomProfil, nomProfil, sessionDepuisTexte, utilisateur } from './connexion/session';
import { CLE_PASSAGE, modeVerrou } from './verrou/verrou';
import { signalerEtape, terminerOuverture } from './etapes';

export type EtatRacine =
  | { nom: 'demarrage' }
  | { nom: 'connexion'; avecCaissiers: boolean }
  | { nom: 'espaces'; erreur: string | null }
  | { nom: 'maintenance'; message: string }
  | { nom: 'bloque'; verdict: Extract<VerdictPoste, { statut: 'revoque' | 'mise_a_jour' }> }
  | { nom: 'ouverture' }
  | { nom: 'caissiere' }
  | { nom: 'poste' };

export const etat = signal<EtatRacine>({ nom: 'demarrage' });
export const espaces = signal<Espace[]>([]);
export const espaceCourant = signal<Espace | null>(null);
export const roster = signal<CaissierConnu[]>([]);

/** Browser's network flag, and the hosted service's reachability (also set by the queue replay). */
export const navigateurEnLigne = signal(typeof navigator === 'undefined' ? true : navigator.onLine);
export const serviceJoignable = signal(true);
export const enLigne = computed(() => navigateurEnLigne.value && serviceJoignable.value);

export const CLE_ACCUEILLIE = (userId: string) => `quillmark-poste:caissiere-accueillie:${userId.toLowerCase()}`;

let client: SupabaseClient;
// The cashier the page was loaded for by a switch, read and removed once at load.
let passage: string | null = null;
let execution = 0;
let evaluation = 0;

function message(e: unknown): string {
  return e instanceof Error ? e.message : typeof e === 'object' && e !== null && 'message' in e ? String(e.message) : String(e);
}

async function lireSessionDeDemarrage(): Promise<Session | null> {
  try {
    const { data, error } = await client.auth.getSession();
    if (!error) {
      serviceJoignable.value = true;
      return data.session;
    }
    if (!isAuthRetryableFetchError(error)) return null;
  } catch (e) {
    if (!isAuthRetryableFetchError(e)) return null;
  }
  // The service cannot be reached: the stored session is used as it is.
  serviceJoignable.value = false;
  try {
    return sessionDepuisTexte(await lireSessionStockee());
  } catch {
    return null;
  }
}

async function lireEspaces(userId: string): Promise<Espace[]> {
  let erreur: string;
  try {
    let requete = client
      .from('organization_members')
      .select('organization_id, role, organization:organizations(name)')
      .eq('user_id', userId)
      .order('created_at');
    if (!serviceJoignable.value) requete = requete.retry(false);
    const { data, error, status } = await requete;
    // Status 0 is a request that never got an answer: the service is unreachable.
    serviceJoignable.value = status !== 0;
    if (!error) {
      const liste = espacesDepuisAdhesions(userId, data ?? []);
      if (dansCoquille()) invoke('instantane_enregistrer', { userId, cle: 'espaces', contenu: liste }).catch(() => {});
      return liste;
    }
    erreur = error.message;
  } catch (e) {
    serviceJoignable.value = false;
    erreur = message(e);
  }
  if (dansCoquille()) {
    try {
      const liste = espacesDepuisInstantane(await invoke('instantane_lire', { userId, cle: 'espaces' }));
      if (liste.length > 0) return liste;
    } catch {
      // falls through to the error
    }
  }
  throw new Error(erreur);
}

async function lireRoster(): Promise<CaissierConnu[]> {
  try {
    roster.value = await lireCaissiers();
  } catch {
    roster.value = [];
  }
  return roster.value;
}

/** Runs the start-up from the session question onwards. */
async function appliquerSession(session: Session | null): Promise<void> {
  const n = ++execution;
  const encore = () => n === execution;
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
  if (passage !== idMinuscule(user) && caissiers.some((c) => c.aUnPin)) modeVerrou.value = 'verrouille';
  // Offline the profile cannot be read: the name the station recorded at sign-in stands in.
  const nomConnu = caissiers.find((c) => c.userId.toLowerCase() === idMinuscule(user))?.nom ?? null;
  nomProfil.value = nomConnu;
  void lireNomProfil(client, user.id).then((nom) => {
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
    etat.value = { nom: 'espaces', erreur: message(e) };
  }
}

/** Evaluates a space and enters the state it leads to. */
export async function evaluerEspace(espace: Espace, encore: () => boolean = () => true): Promise<void> {
  const user = utilisateur.value;
  if (!user) return;
  const e = ++evaluation;
  const [plateforme, verdict] = await Promise.all([verifierPlateforme(client, user.id, espace, serviceJoignable.value), signalerPoste(client, espace)]);
  if (e !== evaluation || !encore()) return;
  espaceCourant.value = espace;
  if (plateforme.etat === 'maintenance') etat.value = { nom: 'maintenance', message: plateforme.message };
  else if (bloquant(verdict)) etat.value = { nom: 'bloque', verdict };
  else if (plateforme.etat === 'ouverture') etat.value = { nom: 'ouverture' };
  else if (espace.kind === 'org' && espace.role === 'cashier' && !aUnPin(user.id) && lireLocal(CLE_ACCUEILLIE(user.id)) === null)
    etat.value = { nom: 'caissiere' };
  else etat.value = { nom: 'poste' };
}

function aUnPin(userId: string): boolean {
  return roster.value.some((c) => c.userId.toLowerCase() === userId.toLowerCase() && c.aUnPin);
}

export async function choisirDansListe(espace: Espace): Promise<void> {
  ecrireLocal(CLE_ESPACE, cleEspace(espace));
  await evaluerEspace(espace);
}

export function changerEspace(): void {
  effacerLocal(CLE_ESPACE);
  evaluation++;
  etat.value = { nom: 'espaces', erreur: null };
}

export async function deconnecter(): Promise<void> {
  effacerLocal(CLE_ESPACE);
  const user = utilisateur.value;
  if (user && dansCoquille()) {
    // Each step is best effort; the sign-out goes on whatever they answer.
    await invoke('caissier_oublier', { userId: idMinuscule(user) }).catch(() => {});
    await invoke('coffre_effacer', { cle: cleCopie(user.id) }).catch(() => {});
  }
  let refus: unknown = null;
  try {
    refus = (await client.auth.signOut()).error;
  } catch (e) {
    refus = e;
  }
  if (refus) {
    // The client keeps its session when the service cannot be told (offline): the stored session
    // is removed here and the page starts again without it, so a signed-out account stays out.
    client.auth.stopAutoRefresh();
    await stockageSession().removeItem(CLE_SESSION).catch(() => {});
    window.location.reload();
    return;
  }
  modeVerrou.value = 'ouvert';
  await appliquerSession(null);
}

/** Reads the roster again (after a PIN was set, for example). */
export const relireRoster = lireRoster;

export function demarrer(c: SupabaseClient): void {
  client = c;
  passage = lireSession(CLE_PASSAGE);
  effacerSession(CLE_PASSAGE);
  signalerEtape('session');

  // Leaving the start-up closes the opening window.
  effect(() => {
    if (etat.value.nom !== 'demarrage') terminerOuverture();
  });

  // The station check-in is repeated while the till is open for business.
  effect(() => {
    const nom = etat.value.nom;
    if (nom !== 'poste' && nom !== 'caissiere' && nom !== 'ouverture') return;
    const espace = espaceCourant.value;
    if (!espace) return;
    const minuterie = setInterval(() => {
      void signalerPoste(client, espace).then((v) => {
        if (bloquant(v) && etat.value.nom === nom && espaceCourant.value === espace) etat.value = { nom: 'bloque', verdict: v };
      });
    }, INTERVALLE_SIGNALEMENT_MS);
    return () => clearInterval(minuterie);
  });

  window.addEventListener('online', () => (navigateurEnLigne.value = true));
  window.addEventListener('offline', () => (navigateurEnLigne.value = false));

  void (async () => {
    const session = await lireSessionDeDemarrage();
    let applique = session?.user.id ?? null;
    client.auth.onAuthStateChange((evenement, s) => {
      if (evenement !== 'SIGNED_IN' && evenement !== 'SIGNED_OUT') return;
      const id = s?.user.id ?? null;
      // A recovered or refreshed session of the same user is not a new sign-in.
      if (evenement === 'SIGNED_IN' && id === applique) return;
      applique = evenement === 'SIGNED_OUT' ? null : id;
      if (evenement === 'SIGNED_IN') {
        serviceJoignable.value = true;
        modeVerrou.value = 'ouvert';
        if (s) passage = idMinuscule(s.user);
      }
      // Client calls are not made from inside its own event callback.
      setTimeout(() => void appliquerSession(s), 0);
    });
    await appliquerSession(session);
  })().catch((e) => {
    journaliser.erreur(`démarrage du poste : ${message(e)}`);
    etat.value = { nom: 'espaces', erreur: message(e) };
  });
}

/** What every sign-in does once the session exists (password or Google). */
export async function apresConnexion(): Promise<void> {
  const { data } = await client.auth.getSession();
  modeVerrou.value = 'ouvert';
  if (data.session) await enregistrerCaissier(client, data.session.user);
  await lireRoster();
}

export function clientHote(): SupabaseClient {
  return client;
}
