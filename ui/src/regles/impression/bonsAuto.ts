// Automatic preparation tickets: which tickets of the board this station prints by itself. The
// memory of printed ticket ids (kept one day) and the starting point (the last read, if recent,
// minus two minutes) make sure a ticket is printed once, even across a restart.

export const MEMOIRE_DUREE_MS = 86_400_000;
const MARGE_MS = 2 * 60_000;
const RELEVE_RECENT_MS = 15 * 60_000;

/** Printed ticket ids and the time they were printed here (ms). */
export type MemoireBons = Record<string, number>;

/** The memory without entries older than one day. */
export function purgerMemoire(memoire: Readonly<MemoireBons>, maintenant: number): MemoireBons {
  const resultat: MemoireBons = {};
  for (const [id, quand] of Object.entries(memoire)) {
    if (typeof quand === 'number' && maintenant - quand <= MEMOIRE_DUREE_MS) resultat[id] = quand;
  }
  return resultat;
}

/**
 * Starting point fixed when the watcher starts: the last read minus 2 minutes when it is a valid
 * time, not in the future and at most 15 minutes old; otherwise now minus 2 minutes.
 */
export function pointDeDepart(dernierReleve: number | null, maintenant: number): number {
  if (dernierReleve !== null && Number.isFinite(dernierReleve) && dernierReleve <= maintenant && maintenant - dernierReleve <= RELEVE_RECENT_MS) {
    return dernierReleve - MARGE_MS;
  }
  return maintenant - MARGE_MS;
}

export interface BonTableau {
  id: string;
  zoneId: string;
  status: string;
  sentAt: string | null;
  sequence: number;
}

/**
 * The tickets to print in a pass: not held, sent at or after the starting point, of a zone routed
 * here, not in the memory; by sending time, then sequence.
 */
export function bonsAImprimer<B extends BonTableau>(
  tableau: readonly B[],
  depart: number,
  zonesRoutees: ReadonlySet<string>,
  memoire: Readonly<MemoireBons>,
): B[] {
  const envoi = (b: BonTableau) => (b.sentAt ? new Date(b.sentAt).getTime() : Number.NaN);
  return tableau
    .filter((b) => b.status !== 'hold' && envoi(b) >= depart && zonesRoutees.has(b.zoneId) && !Object.hasOwn(memoire, b.id))
    .sort((a, b) => envoi(a) - envoi(b) || a.sequence - b.sequence);
}

/** The memory with the selected ids recorded before any is printed. */
export function memoriser(memoire: Readonly<MemoireBons>, ids: readonly string[], maintenant: number): MemoireBons {
  const resultat = { ...memoire };
  for (const id of ids) resultat[id] = maintenant;
  return resultat;
}
