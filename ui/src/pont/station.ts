// The station as the pages see it: one port with three implementations, chosen once per page by
// pont.ts. The shell's (`stationCoquille`) carries commands and events over the bridge the station
// injects; the browser's (`stationNavigateur`) gives the degraded behaviours a till has outside the
// station (memory queue, browser storage, print dialog, refusals); the tests' double stands in for
// the bridge itself (double.ts), so tests run the shell's implementation over it.
//
// Callers never ask where they run. A feature that is absent outside the station is either answered
// by the browser's implementation (an empty list, a refusal sentence) or, where a screen shows
// something else instead, named by one of `capacites`.

import type { ArgumentsDe, NomCommande, ResultatDe } from './commandes';

export type NiveauJournal = 'erreur' | 'alerte' | 'info';

/** What this station offers besides the commands every implementation answers. */
export interface Capacites {
  /** The receipt printer, the cash drawer and the preparation-ticket printers. */
  imprimante: boolean;
  /** The customer display window on a second monitor. */
  afficheur: boolean;
  /** The roster of cashiers with a PIN kept on this machine. */
  caissiers: boolean;
  /** The machine's own settings: logs, station backups, automatic copies. */
  machine: boolean;
  /** The station's updater. */
  majs: boolean;
  /** Return links from the system browser (the Google sign-in). */
  liens: boolean;
}

export type ArgumentsCommande<K extends NomCommande> = keyof ArgumentsDe<K> extends never ? [] : [ArgumentsDe<K>];

export interface Station {
  readonly capacites: Readonly<Capacites>;
  /** The label of this page's window, or null when there is no station window. */
  readonly fenetre: string | null;
  /** Runs a command; rejects with an `Error` whose message is the station's sentence, unchanged. */
  invoke<K extends NomCommande>(commande: K, ...args: ArgumentsCommande<K>): Promise<ResultatDe<K>>;
  /** Listens to an event sent to this window; resolves with the function that stops listening. */
  ecouter<T>(evenement: string, gestionnaire: (charge: T) => void): Promise<() => void>;
  /** Sends an event to the window with this label. */
  emettre(fenetre: string, evenement: string, charge?: unknown): Promise<void>;
  /** The application version, or null when it is unknown. */
  version(): Promise<string | null>;
  /** Writes one line to the station's log; never fails. */
  journal(niveau: NiveauJournal, message: string): void;
  /** Opens an address already accepted by `adresseExterneAcceptee`. */
  ouvrir(url: string): Promise<void>;
  redemarrer(): Promise<void>;
  permissionNotifications(): Promise<'granted' | 'denied'>;
  /** Shows a system notification; answers why it was not shown, or null (a failure never throws). */
  notifier(titre: string, corps: string): Promise<string | null>;
  /** The quillmark: URLs the station was launched with. */
  liensDeLancement(): Promise<string[]>;
}

export function enErreur(raison: unknown): Error {
  if (raison instanceof Error) return raison;
  if (typeof raison === 'string') return new Error(raison);
  try {
    return new Error(JSON.stringify(raison));
  } catch {
    return new Error(String(raison));
  }
}
