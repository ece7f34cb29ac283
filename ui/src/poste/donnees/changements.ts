// What changed in the workspace, told to every open window that shows it. The data layer tells it
// after each write the service accepted; the service's realtime tells it what other stations
// change. A window's model subscribes to the data it shows while the window is open (or shown) and
// stops when it closes; a burst of changes makes one reload per subscriber.

import type { Espace } from '../racine/espace';
import { suivreDirect } from './direct';

/** The workspace data windows show and reload. */
export type DonneeEspace = 'ventes' | 'stock' | 'caisse' | 'soldes';

/** A write this station made and the service accepted. */
export type Fait =
  | 'vente'
  | 'annulation'
  | 'correctionStock'
  | 'comptage'
  | 'reception'
  | 'reglementTable'
  | 'paiementClient'
  | 'ouvertureCaisse'
  | 'clotureCaisse';

const VENTE: readonly DonneeEspace[] = ['ventes', 'stock', 'caisse', 'soldes'];

/** What each write changes: a sale moves the stock, the cash session and a client's balance. */
export const CHANGE: Readonly<Record<Fait, readonly DonneeEspace[]>> = {
  vente: VENTE,
  annulation: VENTE,
  reglementTable: VENTE,
  correctionStock: ['stock'],
  comptage: ['stock'],
  reception: ['stock'],
  paiementClient: ['soldes', 'caisse'],
  ouvertureCaisse: ['caisse'],
  clotureCaisse: ['caisse'],
};

/** What a row change of each followed table means, for the writes of other stations. */
export const PAR_TABLE: Readonly<Record<string, readonly DonneeEspace[]>> = {
  pos_sales: VENTE,
  stocks: ['stock'],
  cash_register_sessions: ['caisse'],
  client_payments: ['soldes', 'caisse'],
};

export const DELAI_CHANGEMENTS_MS = 300;

interface Abonne {
  donnees: ReadonlySet<DonneeEspace>;
  recharger(): void;
  delai: ReturnType<typeof setTimeout> | null;
}

const abonnes = new Set<Abonne>();

/** Tells every subscriber showing one of `donnees`; each reloads once after a burst. */
export function changer(donnees: readonly DonneeEspace[]): void {
  for (const a of abonnes) {
    if (!donnees.some((d) => a.donnees.has(d))) continue;
    if (a.delai) clearTimeout(a.delai);
    a.delai = setTimeout(() => {
      a.delai = null;
      a.recharger();
    }, DELAI_CHANGEMENTS_MS);
  }
}

/** A write of this station was accepted by the service. */
export function signaler(fait: Fait): void {
  changer(CHANGE[fait]);
}

/** Reloads with `recharger` whenever one of `donnees` changes; the answer stops it. */
export function suivreChangements(donnees: readonly DonneeEspace[], recharger: () => void): () => void {
  const a: Abonne = { donnees: new Set(donnees), recharger, delai: null };
  abonnes.add(a);
  return () => {
    if (a.delai) clearTimeout(a.delai);
    abonnes.delete(a);
  };
}

/**
 * Follows the writes other stations make in `espace` on the service's realtime, for as long as the
 * till is open on it. Without realtime nothing is polled here: each window still reads afresh when
 * it is shown, and this station's own writes are told by the data layer.
 */
export function suivreEspace(espace: Espace): () => void {
  const arrets = Object.entries(PAR_TABLE).map(([table, donnees]) =>
    suivreDirect({
      nom: `espace-${table}`,
      tables: [table],
      espace,
      recharger: () => changer(donnees),
      intervalleMs: 60_000,
      visible: () => false,
    }),
  );
  return () => arrets.forEach((arreter) => arreter());
}
