// The bridge between the pages and the station. This is the one module that knows whether the page
// runs inside the station's shell (the injected `window.__QUILLMARK__`) or in an ordinary browser,
// and the one place that decides what each facility does outside the shell:
//
//   commands        rejected with HORS_COQUILLE (callers choose their own fallback)
//   events          listening and sending do nothing
//   logger          silent
//   opener          a new browser tab
//   version         null (unknown)
//   restart         a page reload
//   notifications   the browser's Notification API when it exists
//   launch links    none
//
// Every failure reaches the caller as an `Error` whose message is the station's text, unchanged.

import type { CoquilleQuillmark } from './coquille';
import type { ArgumentsDe, NomCommande, ResultatDe } from './commandes';

export type {
  CaissierConnu,
  VerdictPin,
  IdentitePoste,
  EtatBase,
  Portee,
  Commandes,
  MiseAJourTrouvee,
  ProgressionMaj,
  HistoriqueVente,
  ApercuFile,
  VenteEnFile,
  Document,
  ReglagesImpression,
} from './commandes';
export { EVENEMENT_PROGRESSION_MAJ } from './commandes';

export const HORS_COQUILLE = "Cette fonction n'existe que dans l'application du poste.";

export type NiveauJournal = 'erreur' | 'alerte' | 'info';

function coquille(): CoquilleQuillmark | undefined {
  return typeof window === 'undefined' ? undefined : window.__QUILLMARK__;
}

export function dansCoquille(): boolean {
  return coquille() !== undefined;
}

/** The label of this page's window, or null outside the shell. */
export function fenetre(): string | null {
  return coquille()?.fenetre ?? null;
}

function enErreur(raison: unknown): Error {
  if (raison instanceof Error) return raison;
  if (typeof raison === 'string') return new Error(raison);
  try {
    return new Error(JSON.stringify(raison));
  } catch {
    return new Error(String(raison));
  }
}

/** Runs a station command. Arguments are omitted for the commands that take none. */
export async function invoke<K extends NomCommande>(
  commande: K,
  ...args: keyof ArgumentsDe<K> extends never ? [] : [ArgumentsDe<K>]
): Promise<ResultatDe<K>> {
  const c = coquille();
  if (!c) throw new Error(HORS_COQUILLE);
  try {
    return await c.invoke<ResultatDe<K>>(commande, (args[0] ?? {}) as Record<string, unknown>);
  } catch (e) {
    throw enErreur(e);
  }
}

/** Listens to an event sent to this window; resolves with the function that stops listening. */
export async function ecouter<T>(evenement: string, gestionnaire: (charge: T) => void): Promise<() => void> {
  const c = coquille();
  if (!c) return () => {};
  try {
    return await c.listen<T>(evenement, gestionnaire);
  } catch (e) {
    throw enErreur(e);
  }
}

/** Sends an event to the window with this label. */
export async function emettre(fenetreCible: string, evenement: string, charge?: unknown): Promise<void> {
  const c = coquille();
  if (!c) return;
  try {
    await c.emit(fenetreCible, evenement, charge);
  } catch (e) {
    throw enErreur(e);
  }
}

/** The application version, or null when it is unknown (outside the shell, or the call failed). */
export async function version(): Promise<string | null> {
  const c = coquille();
  if (!c) return null;
  try {
    const v = await c.version();
    return typeof v === 'string' && v !== '' ? v : null;
  } catch {
    return null;
  }
}

/** Writes one line to the station's log; never fails, silent outside the shell. */
export function journal(niveau: NiveauJournal, message: string): void {
  const c = coquille();
  if (!c) return;
  try {
    c.journal(niveau, message).catch(() => {});
  } catch {
    // A failing log call never disturbs the page.
  }
}

export const journaliser = {
  erreur: (m: string) => journal('erreur', m),
  alerte: (m: string) => journal('alerte', m),
  info: (m: string) => journal('info', m),
};

/**
 * The only addresses that leave the page (browser, mail, telephone), in the shell or not. The
 * station's bridge keeps the same list (`SCHEMAS_EXTERNES` in src/plateforme/gtk/pont.hpp); a test
 * checks that they agree.
 */
export const SCHEMAS_EXTERNES = ['http://', 'https://', 'mailto:', 'tel:'] as const;

export function adresseExterneAcceptee(url: string): boolean {
  const adresse = url.toLowerCase();
  return SCHEMAS_EXTERNES.some((schema) => adresse.startsWith(schema) && adresse.length > schema.length);
}

/** Opens an external page in the system browser (a new tab outside the shell). */
export async function ouvrir(url: string): Promise<void> {
  if (!adresseExterneAcceptee(url)) throw new Error('Adresse externe refusée.');
  const c = coquille();
  if (!c) {
    window.open(url, '_blank', 'noopener,noreferrer');
    return;
  }
  try {
    await c.ouvrir(url);
  } catch (e) {
    throw enErreur(e);
  }
}

/** Restarts the station (outside the shell, reloads the page). */
export async function redemarrer(): Promise<void> {
  const c = coquille();
  if (!c) {
    window.location.reload();
    return;
  }
  try {
    await c.redemarrer();
  } catch (e) {
    throw enErreur(e);
  }
}

export async function permissionNotifications(): Promise<'granted' | 'denied'> {
  const c = coquille();
  if (c) {
    try {
      return await c.permissionNotifications();
    } catch {
      return 'denied';
    }
  }
  if (typeof Notification === 'undefined') return 'denied';
  if (Notification.permission === 'granted') return 'granted';
  if (Notification.permission === 'denied') return 'denied';
  try {
    return (await Notification.requestPermission()) === 'granted' ? 'granted' : 'denied';
  } catch {
    return 'denied';
  }
}

/** Shows a system notification; failures are silent (a notification is never essential). */
export async function notifier(titre: string, corps: string): Promise<void> {
  const c = coquille();
  try {
    if (c) await c.notifier(titre, corps);
    else if (typeof Notification !== 'undefined' && Notification.permission === 'granted') {
      new Notification(titre, { body: corps });
    }
  } catch {
    // Nothing to do: the notice centre keeps its own copy.
  }
}

export const EVENEMENT_LIEN = 'deep-link://new-url';

/**
 * Calls `gestionnaire` with every quillmark: URL the station receives, starting with those it was
 * launched with. Rejects when the listener cannot be installed.
 */
export async function ecouterLiens(gestionnaire: (urls: string[]) => void): Promise<() => void> {
  const c = coquille();
  if (!c) return () => {};
  const arreter = await ecouter<unknown>(EVENEMENT_LIEN, (charge) => {
    const urls = Array.isArray(charge) ? charge.filter((u): u is string => typeof u === 'string') : [];
    if (urls.length > 0) gestionnaire(urls);
  });
  try {
    const lancement = await c.liensDeLancement();
    if (Array.isArray(lancement) && lancement.length > 0) gestionnaire(lancement);
  } catch {
    // The launch URL is a convenience; the event is the channel that matters.
  }
  return arreter;
}
