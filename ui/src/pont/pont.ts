// The bridge between the pages and the station: the one module that knows whether the page runs
// inside the station's shell (the injected `window.__QUILLMARK__`) or in an ordinary browser. It
// chooses the page's `Station` once (station.ts: the shell's over the bridge, else the browser's of
// navigateur.ts) and every other module goes through it, by `station()` or the functions below.
//
// Every failure reaches the caller as an `Error` whose message is the station's text, unchanged.

import type { CoquilleQuillmark } from './coquille';
import type { NomCommande, ResultatDe } from './commandes';
import { stationNavigateur } from './navigateur';
import { enErreur, type ArgumentsCommande, type Capacites, type NiveauJournal, type Station } from './station';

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
export { HORS_COQUILLE } from './navigateur';
export type { Capacites, NiveauJournal, Station } from './station';

const TOUT: Capacites = { imprimante: true, afficheur: true, caissiers: true, machine: true, majs: true, liens: true };

/** The station behind the shell's bridge. */
export function stationCoquille(c: CoquilleQuillmark): Station {
  const relaye = async <T>(appel: () => Promise<T>): Promise<T> => {
    try {
      return await appel();
    } catch (e) {
      throw enErreur(e);
    }
  };
  return {
    capacites: TOUT,
    fenetre: c.fenetre,
    invoke: (commande, ...args) => relaye(() => c.invoke((commande as string), (args[0] ?? {}) as Record<string, unknown>)),
    ecouter: (evenement, gestionnaire) => relaye(() => c.listen(evenement, gestionnaire)),
    emettre: (fenetre, evenement, charge) => relaye(() => c.emit(fenetre, evenement, charge)),
    async version() {
      try {
        const v = await c.version();
        return typeof v === 'string' && v !== '' ? v : null;
      } catch {
        return null;
      }
    },
    journal(niveau, message) {
      try {
        c.journal(niveau, message).catch(() => {});
      } catch {
        // A failing log call never disturbs the page.
      }
    },
    ouvrir: (url) => relaye(() => c.ouvrir(url)),
    redemarrer: () => relaye(() => c.redemarrer()),
    async permissionNotifications() {
      try {
        return await c.permissionNotifications();
      } catch {
        return 'denied';
      }
    },
    async notifier(titre, corps) {
      try {
        await c.notifier(titre, corps);
        return null;
      } catch (e) {
        return e instanceof Error ? e.message : String(e);
      }
    },
    async liensDeLancement() {
      const l = await c.liensDeLancement();
      return Array.isArray(l) ? l.filter((u): u is string => typeof u === 'string') : [];
    },
  };
}

// The shell injects its bridge before any script of the page runs, so the first choice holds for
// the page's life; unit tests install or remove a stand-in bridge between cases, which chooses again.
let choix: { pour: CoquilleQuillmark | undefined; station: Station } | null = null;

export function station(): Station {
  const c = typeof window === 'undefined' ? undefined : window.__QUILLMARK__;
  if (choix === null || choix.pour !== c) choix = { pour: c, station: c ? stationCoquille(c) : stationNavigateur() };
  return choix.station;
}

/** What this page's station offers (see `Capacites`). */
export function capacites(): Readonly<Capacites> {
  return station().capacites;
}

/** The label of this page's window, or null outside the shell. */
export function fenetre(): string | null {
  return station().fenetre;
}

/** Runs a station command. Arguments are omitted for the commands that take none. */
export function invoke<K extends NomCommande>(commande: K, ...args: ArgumentsCommande<K>): Promise<ResultatDe<K>> {
  return station().invoke(commande, ...args);
}

export function ecouter<T>(evenement: string, gestionnaire: (charge: T) => void): Promise<() => void> {
  return station().ecouter(evenement, gestionnaire);
}

export function emettre(fenetreCible: string, evenement: string, charge?: unknown): Promise<void> {
  return station().emettre(fenetreCible, evenement, charge);
}

export function version(): Promise<string | null> {
  return station().version();
}

export function journal(niveau: NiveauJournal, message: string): void {
  station().journal(niveau, message);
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
  await station().ouvrir(url);
}

/** Restarts the station (outside the shell, reloads the page). */
export function redemarrer(): Promise<void> {
  return station().redemarrer();
}

export function permissionNotifications(): Promise<'granted' | 'denied'> {
  return station().permissionNotifications();
}

/** Shows a system notification; answers why it was not shown, or null. The notice centre keeps its own copy either way. */
export function notifier(titre: string, corps: string): Promise<string | null> {
  return station().notifier(titre, corps);
}

export const EVENEMENT_LIEN = 'deep-link://new-url';

/**
 * Calls `gestionnaire` with every quillmark: URL the station receives, starting with those it was
 * launched with. Rejects when the listener cannot be installed.
 */
export async function ecouterLiens(gestionnaire: (urls: string[]) => void): Promise<() => void> {
  const s = station();
  const arreter = await s.ecouter<unknown>(EVENEMENT_LIEN, (charge) => {
    const urls = Array.isArray(charge) ? charge.filter((u): u is string => typeof u === 'string') : [];
    if (urls.length > 0) gestionnaire(urls);
  });
  try {
    const lancement = await s.liensDeLancement();
    if (lancement.length > 0) gestionnaire(lancement);
  } catch {
    // The launch URL is a convenience; the event is the channel that matters.
  }
  return arreter;
}
