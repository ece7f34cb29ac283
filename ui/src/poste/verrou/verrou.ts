// The lock over the till and the cashier switch. The lock is an overlay: the screen beneath stays
// mounted. A PIN accepted for another cashier swaps the stored sessions and reloads the page:
//
//   ouvert --lock, cashier has a PIN--> verrouille --right PIN, same cashier / any sign-in--> ouvert
//   ouvert --lock, no PIN-----------> creation --PIN saved--> verrouille;  creation --Annuler--> ouvert
//   verrouille --right PIN, other cashier--> switch (page reload)

import { signal } from '@preact/signals';
import { invoke, journaliser, type CaissierConnu, type VerdictPin } from '../../pont/pont';
import { ecrireSession } from '../../commun/stockage';
import { CLE_SESSION, stockageSession, type StockageSession } from '../hote/coffre';
import { cleCopie } from '../connexion/session';
import { messageIncorrect } from '../composants/pave';

export type ModeVerrou = 'ouvert' | 'verrouille' | 'creation';
export const CLE_PASSAGE = 'quillmark-poste-passage';

export const modeVerrou = signal<ModeVerrou>('ouvert');

export const SANS_COPIE = 'Ce poste n\'a plus votre session : reconnectez-vous avec votre mot de passe.';
export const SANS_PIN = 'Ce caissier n\'a plus de code PIN sur ce poste : connectez-vous avec le mot de passe.';

/** The lock screen's cashiers: those with a PIN, in roster order. */
export function caissiersAvecPin(roster: CaissierConnu[]): CaissierConnu[] {
  return roster.filter((c) => c.aUnPin);
}

export type IssuePin =
  | { type: 'ouvrir' }
  | { type: 'changer' }
  | { type: 'incorrect'; message: string }
  | { type: 'bloque' }
  | { type: 'erreur'; message: string };

/** What the lock screen does with a verdict for `cible` while `courant` holds the till. */
export function issueVerdict(v: VerdictPin, cible: string, courant: string | null): IssuePin {
  switch (v.verdict) {
    case 'correct':
      return courant !== null && cible.toLowerCase() === courant.toLowerCase() ? { type: 'ouvrir' } : { type: 'changer' };
    case 'incorrect':
      return { type: 'incorrect', message: messageIncorrect(v.essaisRestants) };
    case 'bloque':
      return { type: 'bloque' };
    default:
      return { type: 'erreur', message: SANS_PIN };
  }
}

export interface DependancesChangement {
  stockage?: StockageSession;
  arreterRafraichissement(): Promise<void> | void;
  recharger(): void;
}

/** The e-mail of the session kept for `userId` (its own copy, or the current one when it is theirs). */
export async function emailConnu(userId: string, stockage: StockageSession = stockageSession()): Promise<string | undefined> {
  for (const cle of [cleCopie(userId), CLE_SESSION]) {
    try {
      const texte = await stockage.getItem(cle);
      const user = texte === null ? null : (JSON.parse(texte) as { user?: { id?: unknown; email?: unknown } }).user;
      if (typeof user?.id === 'string' && user.id.toLowerCase() === userId.toLowerCase() && typeof user.email === 'string' && user.email !== '') {
        return user.email;
      }
    } catch {
      // an unreadable copy names no one
    }
  }
  return undefined;
}

/** Saves the current stored session as this cashier's own copy. */
export async function sauverCopie(courant: string, stockage: StockageSession = stockageSession()): Promise<void> {
  const s = await stockage.getItem(CLE_SESSION);
  if (s !== null) await stockage.setItem(cleCopie(courant), s);
}

/**
 * Makes `cible`'s stored session the current one and reloads the page; resolves only when it
 * fails (the reload ends the page). The reload waits for every vault write.
 */
export async function changerDeCaissier(cible: string, courant: string | null, d: DependancesChangement): Promise<void> {
  const stockage = d.stockage ?? stockageSession();
  const copie = await stockage.getItem(cleCopie(cible));
  if (copie === null) throw new Error(SANS_COPIE);
  await d.arreterRafraichissement();
  if (courant !== null) await sauverCopie(courant, stockage);
  await stockage.setItem(CLE_SESSION, copie);
  journaliser.info(`changement de caissier : ${courant?.toLowerCase() ?? 'aucun'} -> ${cible.toLowerCase()}`);
  ecrireSession(CLE_PASSAGE, cible.toLowerCase());
  d.recharger();
}

export async function verifierPin(userId: string, pin: string): Promise<VerdictPin> {
  return invoke('caissier_verifier_pin', { userId: userId.toLowerCase(), pin });
}

export async function definirPin(userId: string, pin: string): Promise<void> {
  await invoke('caissier_definir_pin', { userId: userId.toLowerCase(), pin });
}

export function changerModeVerrou(m: ModeVerrou): void {
  modeVerrou.value = m;
}
