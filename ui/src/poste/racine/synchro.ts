// The queue controller of the till page, for the current user and workspace: the queue as last
// read, the replay of waiting sales to the hosted service (one at a time page-wide, oldest first,
// stopping at the network, going on after a refusal), when replays happen, and what they announce.
// The service's reachability is the one flag of `donnees/joignable.ts`.

import { batch, computed, effect, signal, untracked } from '@preact/signals';
import { journaliser, type ApercuFile, type EtatBase, type Portee } from '../../pont/pont';
import {
  avisRejeu,
  compterAutresEspaces,
  injoignableApres,
  notificationRefus,
  notificationReseau,
  notificationSeuil,
  rejeuAuTic,
  rejouer,
  type BilanRejeu,
  type OperationsRejeu,
} from '../../regles/synchro/synchro';
import type { VenteEnFile } from '../../regles/vente/vente';
import * as file from '../donnees/file';
import { messageDe, noter, sonder } from '../donnees/joignable';
import { cleInstantane } from '../donnees/portee';
import { enregistrerVente } from '../donnees/ventes';
import { utilisateur } from '../connexion/session';
import { annoncer } from '../composants/avis';
import { publier } from '../notifications/centre';
import { espaceCourant, etat } from './etat';
import { prefixeTicket } from './contexte';
import { enLigne, navigateurEnLigne, serviceJoignable } from './reseau';

export const INTERVALLE_REJEU_MS = 30_000;
export const LIMITE_HISTORIQUE = 20;
/** Sales of each state read on a refresh, and sales read at a time by a replay: a backlog of
 *  thousands is counted by the station, never carried whole to the page. */
export const LIMITE_APERCU = 100;
const SOURCE = 'file';

export const ventes = signal<readonly VenteEnFile[]>([]);
export const synchronisation = signal(false);
export const autresEspaces = signal(0);
export const base = signal<EtatBase>({ durable: true, incident: null });
export const historique = signal<readonly file.EntreeHistorique[]>([]);
export const erreurAction = signal<string | null>(null);
/** The first waiting and refused sales (at most `LIMITE_APERCU` of each), as shown in the window. */
export const enAttente = computed(() => ventes.value.filter((v) => v.statut === 'en_attente'));
export const refusees = computed(() => ventes.value.filter((v) => v.statut === 'refusee'));
/** How many sales of this scope wait or are refused, all of them. */
export const nombreEnAttente = signal(0);
export const nombreRefusees = signal(0);

export function porteeCourante(): Portee | null {
  const espace = espaceCourant.value;
  const user = utilisateur.value;
  return espace && user ? { userId: user.id, espace: cleInstantane(espace) } : null;
}

/** The waiting-count threshold notice, when the count has just crossed one. */
function annoncerSeuil(): void {
  const seuil = notificationSeuil(nombreEnAttente.value);
  if (seuil) publier(SOURCE, [seuil]);
}

/** Shows what a read of the queue found: its counts, and its first sales unless they were not read. */
function poser(lu: ApercuFile, avecVentes = true): void {
  batch(() => {
    if (avecVentes) ventes.value = lu.ventes;
    nombreEnAttente.value = lu.enAttente;
    nombreRefusees.value = lu.refusees;
  });
}

/** Reads the queue's counts and first sales and the other workspaces' counts together; a failed
 *  read keeps what was shown. */
export async function rafraichir(): Promise<void> {
  const portee = porteeCourante();
  if (!portee) return;
  const [lues, comptes] = await Promise.allSettled([file.apercuFile(portee, LIMITE_APERCU), file.compterParEspace(portee.userId)]);
  if (lues.status === 'fulfilled') poser(lues.value);
  autresEspaces.value = comptes.status === 'fulfilled' ? compterAutresEspaces(comptes.value, portee.espace) : 0;
  annoncerSeuil();
}

/**
 * After a sale is queued: it is the newest, so once the first `LIMITE_APERCU` waiting sales are
 * read they stay the same and only the counts change. Reading them again after every sale of a
 * long outage would make the page hold a new copy of them each time.
 */
export async function rafraichirApresAjout(): Promise<void> {
  const portee = porteeCourante();
  if (!portee) return;
  if (nombreEnAttente.peek() < LIMITE_APERCU) return rafraichir();
  try {
    poser(await file.apercuFile(portee, 0), false);
  } catch {
    // The counts shown stay.
  }
  annoncerSeuil();
}

/** Replays the waiting sales a batch at a time, oldest first, until none is left, the network
 *  fails, or a batch brings only sales already tried in this replay. */
async function rejouerParLots(portee: Portee): Promise<BilanRejeu> {
  const bilan: BilanRejeu = { synchronisees: [], refusees: [], reseauIndisponible: false };
  const essayees = new Set<string>();
  for (;;) {
    const { ventes: lues } = await file.apercuFile(portee, LIMITE_APERCU);
    const lot = lues.filter((v) => v.statut === 'en_attente' && !essayees.has(v.reference));
    if (lot.length === 0) return bilan;
    for (const v of lot) essayees.add(v.reference);
    const b = await rejouer(lot, operations(portee));
    bilan.synchronisees.push(...b.synchronisees);
    bilan.refusees.push(...b.refusees);
    if (b.reseauIndisponible) return { ...bilan, reseauIndisponible: true };
  }
}

export async function lireHistorique(): Promise<void> {
  const portee = porteeCourante();
  if (!portee) return;
  try {
    historique.value = await file.historique(portee, LIMITE_HISTORIQUE);
  } catch {
    // The last list read stays on screen.
  }
}

function operations(portee: Portee): OperationsRejeu {
  return {
    async envoyer(vente) {
      const r = await enregistrerVente(vente);
      return r.ok ? { ok: true, numero: r.receiptNumber, rejoue: r.rejoue } : r;
    },
    marquerSynchronisee: (reference, numero) => file.marquerSynchronisee(portee, reference, numero),
    consigner: (vente) => file.consigner(portee, vente),
  };
}

// The replay running, shared by every caller until it ends.
let courante: Promise<void> | null = null;

/** Replays this scope's waiting sales; a request while one runs gets that replay's promise. */
export function synchroniser(): Promise<void> {
  if (!porteeCourante()) return Promise.resolve();
  courante ??= synchroniserMaintenant().finally(() => {
    courante = null;
  });
  return courante;
}

async function synchroniserMaintenant(): Promise<void> {
  const portee = porteeCourante();
  if (!portee) return;
  synchronisation.value = true;
  try {
    const bilan = await rejouerParLots(portee);
    noter(!(await injoignableApres(bilan, sonder)));
    for (const s of bilan.synchronisees) journaliser.info(`vente ${s.vente.reference} synchronisée : ticket ${s.numero || '?'}`);
    for (const r of bilan.refusees) journaliser.alerte(`vente ${r.reference} refusée au rejeu : ${r.motif ?? 'motif inconnu'}`);
    for (const a of avisRejeu(bilan, prefixeTicket.peek())) annoncer(a);
    if (bilan.refusees.length > 0) publier(SOURCE, bilan.refusees.map(notificationRefus));
  } catch (e) {
    journaliser.erreur(`synchronisation interrompue : ${messageDe(e)}`);
    annoncer({ ton: 'erreur', titre: 'Synchronisation interrompue', detail: messageDe(e) });
  } finally {
    synchronisation.value = false;
    await rafraichir();
  }
}

async function agir(action: () => Promise<void>): Promise<void> {
  erreurAction.value = null;
  try {
    await action();
  } catch (e) {
    erreurAction.value = messageDe(e);
  }
}

/** "Réessayer": the refused sale waits again, then the queue is replayed. */
export async function reessayer(reference: string): Promise<void> {
  const portee = porteeCourante();
  if (!portee) return;
  await agir(async () => {
    await file.remettreEnAttente(portee, reference);
    // A replay already running may have read the queue before the sale went back: one more after it.
    const dejaLancee = courante !== null;
    await synchroniser();
    if (dejaLancee) await synchroniser();
  });
}

/** "Retirer définitivement": the sale leaves the queue without ever being recorded. */
export async function retirerVente(reference: string): Promise<void> {
  const portee = porteeCourante();
  if (!portee) return;
  await agir(async () => {
    await file.retirer(portee, reference);
    await rafraichir();
  });
}

/** Runs the controller while the till is open, for the current scope; a new scope, a new run. */
export function suivreFile(): void {
  effect(() => {
    if (etat.value.nom !== 'poste' || !espaceCourant.value || !utilisateur.value) return;
    untracked(() => {
      ventes.value = [];
      nombreEnAttente.value = 0;
      nombreRefusees.value = 0;
      historique.value = [];
      autresEspaces.value = 0;
    });
    void (async () => {
      base.value = await file.etatBase();
      await rafraichir();
      if (navigateurEnLigne.peek()) await synchroniser();
    })();
    const auRetour = () => void synchroniser();
    window.addEventListener('online', auRetour);
    const tic = setInterval(() => {
      if (rejeuAuTic(navigateurEnLigne.peek(), !serviceJoignable.peek(), nombreEnAttente.peek())) void synchroniser();
    }, INTERVALLE_REJEU_MS);
    return () => {
      window.removeEventListener('online', auRetour);
      clearInterval(tic);
    };
  });
  // A sale queued at the counter shows at once; it waits for the next tick to be sent.
  let vus = file.ajouts.peek();
  effect(() => {
    if (file.ajouts.value !== vus) void untracked(rafraichirApresAjout);
    vus = file.ajouts.value;
  });
  // Network lost or back, announced on each change (not on the first value).
  let precedent: boolean | null = null;
  effect(() => {
    const en = enLigne.value;
    if (precedent !== null && en !== precedent && porteeCourante()) {
      publier(SOURCE, [notificationReseau(en, new Date(), nombreEnAttente.peek())]);
    }
    precedent = en;
  });
}
