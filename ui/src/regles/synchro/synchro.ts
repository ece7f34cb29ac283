// The offline queue's rules on the interface side: how a failed call is classified (network or
// refusal), the replay of waiting sales oldest first (stop at the network, go on after a refusal),
// the unreachable flag after a replay, and the notices, notifications and status texts it raises.
// The replay runs on operations passed in, so it never reaches the network or the station itself.

import { numeroTicket } from '../impression/tickets';
import { minuteIso } from '../commun/dates';
import type { Avis } from '../commun/resultat';
import type { VenteEnFile } from '../vente/vente';

const MARQUES_RESEAU = [
  'failed to fetch',
  'networkerror',
  'network error',
  'load failed',
  'fetch failed',
  'err_internet_disconnected',
  'timeout',
  'délai',
  'econnrefused',
  'service unavailable',
];

export type Issue = 'reseau' | 'refus';

/** A failure text names the network, or else it is a refusal. */
export function classerTexteEchec(texte: string): Issue {
  const t = texte.toLowerCase();
  return MARQUES_RESEAU.some((m) => t.includes(m)) ? 'reseau' : 'refus';
}

/** An error answer of the hosted service. */
export interface ErreurService {
  /** The call was aborted (its time limit). */
  abandonne?: boolean;
  status?: number | null;
  code?: string | null;
  message?: string | null;
}

/** No answer at all (status 0), or a gateway that could not reach the service. */
export function statutInjoignable(status: number | null | undefined): boolean {
  return status === 0 || status === 502 || status === 503 || status === 504;
}

export const MESSAGE_DELAI = 'Délai dépassé : le serveur n\'a pas répondu.';

/**
 * Outcome of a failed recording call: an exception (no answer) or an aborted call, a status 0,
 * 502, 503 or 504 is the network; an error with a code is a refusal; else the text decides.
 */
export function classerEchecAppel(
  echec: { exception: unknown } | { erreur: ErreurService },
): { issue: Issue; message: string } {
  if ('exception' in echec) {
    const e = echec.exception;
    return { issue: 'reseau', message: e instanceof Error ? e.message : String(e) };
  }
  const erreur = echec.erreur;
  if (erreur.abandonne) return { issue: 'reseau', message: MESSAGE_DELAI };
  const message = erreur.message ?? '';
  if (statutInjoignable(erreur.status)) {
    return { issue: 'reseau', message };
  }
  if (erreur.code) return { issue: 'refus', message };
  return { issue: classerTexteEchec(message), message };
}

export type ResultatEnvoi =
  | { ok: true; numero: string; rejoue?: boolean }
  | { ok: false; issue: Issue; message: string };

/** The queue operations the replay uses (the station's, or the page's memory). */
export interface OperationsRejeu {
  envoyer(vente: VenteEnFile): Promise<ResultatEnvoi>;
  marquerSynchronisee(reference: string, numeroDefinitif: string): Promise<void>;
  consigner(vente: VenteEnFile): Promise<void>;
}

export interface BilanRejeu {
  synchronisees: Array<{ vente: VenteEnFile; numero: string }>;
  refusees: VenteEnFile[];
  reseauIndisponible: boolean;
}

/** The waiting sales in replay order, oldest `creeLe` first (texts compared as they are). */
export function ventesARejouer(ventes: readonly VenteEnFile[]): VenteEnFile[] {
  return ventes
    .filter((v) => v.statut === 'en_attente')
    .sort((a, b) => (a.creeLe < b.creeLe ? -1 : a.creeLe > b.creeLe ? 1 : 0));
}

/** The refused sale as recorded: one more attempt, the reason, status "refusee". */
export function venteRefusee(vente: VenteEnFile, message: string): VenteEnFile {
  return { ...vente, tentatives: vente.tentatives + 1, motif: message.trim() === '' ? 'Refus sans motif.' : message, statut: 'refusee' };
}

/**
 * Sends the waiting sales one by one; stops at the first network failure. A sale's mark runs while
 * the next sale is sent (one mark at a time, in order, all done before the replay answers): the
 * mark is a write at the station, the send a round trip to the service, and neither has to wait
 * for the other. A mark that never happens leaves the sale waiting; sent again, the service
 * answers that it already has it.
 */
export async function rejouer(ventes: readonly VenteEnFile[], ops: OperationsRejeu): Promise<BilanRejeu> {
  const bilan: BilanRejeu = { synchronisees: [], refusees: [], reseauIndisponible: false };
  let marque: Promise<void> = Promise.resolve();
  for (const vente of ventesARejouer(ventes)) {
    const r = await ops.envoyer(vente);
    await marque;
    if (r.ok) {
      marque = ops.marquerSynchronisee(vente.reference, r.numero);
      // Its failure is seen at the next wait, not reported as unheard meanwhile.
      marque.catch(() => {});
      bilan.synchronisees.push({ vente, numero: r.numero });
    } else if (r.issue === 'reseau') {
      bilan.reseauIndisponible = true;
      break;
    } else {
      const refusee = venteRefusee(vente, r.message);
      await ops.consigner(refusee);
      bilan.refusees.push(refusee);
    }
  }
  await marque;
  return bilan;
}

/**
 * `injoignable` after a replay: true after a network failure; when nothing at all happened, the
 * negation of the health probe (asked only then); otherwise false.
 */
export async function injoignableApres(bilan: BilanRejeu, sonde: () => Promise<boolean>): Promise<boolean> {
  if (bilan.reseauIndisponible) return true;
  if (bilan.synchronisees.length === 0 && bilan.refusees.length === 0) return !(await sonde());
  return false;
}

/** Whether the 30-second tick replays. */
export function rejeuAuTic(reseau: boolean, injoignable: boolean, enAttente: number): boolean {
  return reseau && (injoignable || enAttente > 0);
}

/** The notices of a replay: synchronised (success, the numbers as the receipts print them), refused (alert). */
export function avisRejeu(bilan: BilanRejeu, prefixe = ''): Avis[] {
  const avis: Avis[] = [];
  const n = bilan.synchronisees.length;
  if (n > 0) {
    const numeros = bilan.synchronisees.map((s) => numeroTicket(s.numero, prefixe)).filter((x) => x);
    const a: Avis = { ton: 'succes', titre: `${n} ${n > 1 ? 'ventes synchronisées' : 'vente synchronisée'}` };
    if (numeros.length > 0) a.detail = `Tickets ${numeros.join(', ')}.`;
    avis.push(a);
  }
  const r = bilan.refusees.length;
  if (r > 0) {
    avis.push({
      ton: 'alerte',
      titre: `${r} ${r > 1 ? 'ventes refusées' : 'vente refusée'} : à régulariser`,
      detail: 'Elles restent dans la file avec leur motif.',
    });
  }
  return avis;
}

/** A notification of the queue (family "caisse", target `synchro`). */
export interface NotificationFile {
  cle: string;
  famille: 'caisse';
  ton: 'info' | 'succes' | 'alerte' | 'erreur';
  titre: string;
  detail?: string;
  cible?: string;
}

/** Network back or lost (not for the first value). */
export function notificationReseau(enLigne: boolean, maintenant: Date, enAttente: number): NotificationFile {
  const minute = minuteIso(maintenant);
  if (!enLigne) {
    return {
      cle: `reseau:coupe:${minute}`,
      famille: 'caisse',
      ton: 'alerte',
      titre: 'Poste hors ligne',
      detail: 'Les ventes continuent : elles sont gardées sur le poste et partiront au retour du réseau.',
    };
  }
  const n: NotificationFile = { cle: `reseau:retour:${minute}`, famille: 'caisse', ton: 'succes', titre: 'Réseau retrouvé' };
  if (enAttente > 0) {
    n.detail = `${enAttente} ${enAttente > 1 ? 'ventes en attente partent' : 'vente en attente part'} vers le serveur.`;
    n.cible = 'synchro';
  }
  return n;
}

/** A sale refused at replay. */
export function notificationRefus(vente: Pick<VenteEnFile, 'reference' | 'numeroProvisoire' | 'motif'>): NotificationFile {
  const motif = (vente.motif ?? '').trim();
  const detail =
    motif === ''
      ? 'À régulariser dans la file des ventes hors ligne.'
      : `${motif.replace(/[.!]$/, '').trimEnd()}. À régulariser dans la file.`;
  return {
    cle: `refus:${vente.reference}`,
    famille: 'caisse',
    ton: 'erreur',
    titre: vente.numeroProvisoire ? `Vente ${vente.numeroProvisoire} refusée au rejeu` : 'Vente refusée au rejeu',
    detail,
    cible: 'synchro',
  };
}

export const SEUILS_FILE: readonly number[] = [10, 25, 50, 100];

/** The waiting-count notification: the largest threshold reached, titled with the actual count. */
export function notificationSeuil(enAttente: number): NotificationFile | null {
  const seuil = [...SEUILS_FILE].reverse().find((s) => enAttente >= s);
  if (seuil === undefined) return null;
  return {
    cle: `file:${seuil}`,
    famille: 'caisse',
    ton: 'alerte',
    titre: `${enAttente} ventes attendent le réseau`,
    detail: 'Elles sont gardées sur le poste et partiront d\'elles-mêmes au retour de la connexion.',
    cible: 'synchro',
  };
}

const pluriel = (n: number, un: string, plusieurs: string) => `${n} ${n > 1 ? plusieurs : un}`;

/** The status line of the synchronisation window. */
export function ligneEtatSynchro(enLigne: boolean, enAttente: number, refusees: number): string {
  if (!enLigne) {
    return enAttente === 0
      ? 'Hors ligne — aucune vente en attente'
      : `Hors ligne — ${pluriel(enAttente, 'vente en attente', 'ventes en attente')}`;
  }
  const parties: string[] = [];
  if (refusees > 0) parties.push(`${pluriel(refusees, 'vente refusée', 'ventes refusées')} à régulariser`);
  if (enAttente > 0) parties.push(pluriel(enAttente, 'vente à synchroniser', 'ventes à synchroniser'));
  if (parties.length === 0) return 'Tout est synchronisé : aucune vente n\'attend le serveur.';
  const ligne = parties.join(' — ');
  return refusees === 0 ? `Connexion rétablie — ${ligne}` : ligne;
}

/** The line about sales waiting in other workspaces; null when none. */
export function ligneAutresEspaces(n: number): string | null {
  if (n <= 0) return null;
  return n === 1
    ? '1 autre vente attend dans un autre espace : rouvrez cet espace pour la synchroniser.'
    : `${n} autres ventes attendent dans un autre espace : rouvrez cet espace pour les synchroniser.`;
}

/** Below a list that shows only the oldest sales of a long queue: how many more there are; null
 *  when the list shows them all. */
export function ligneSuiteDeListe(total: number, montrees: number): string | null {
  const reste = total - montrees;
  if (reste <= 0) return null;
  return reste === 1 ? 'Et 1 vente plus récente.' : `Et ${reste.toLocaleString('fr-FR')} ventes plus récentes.`;
}

/** `autresEspaces`: the counts of the other workspaces added up. */
export function compterAutresEspaces(comptes: ReadonlyArray<readonly [string, number]>, espaceCourant: string): number {
  return comptes.reduce((s, [espace, n]) => (espace === espaceCourant ? s : s + n), 0);
}
