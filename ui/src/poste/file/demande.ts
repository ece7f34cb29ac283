// Asks the queue for a synchronisation run (after a station backup brought sales into the local
// queue, for instance). The queue's runner watches `demandesSynchronisation` and replays what is
// pending; until it exists, the request is only counted and logged.

import { signal } from '@preact/signals';
import { journaliser } from '../../pont/pont';

/** Incremented by every request; the queue's runner reacts to each change. */
export const demandesSynchronisation = signal(0);

export function demanderSynchronisation(motif: string): void {
  demandesSynchronisation.value += 1;
  journaliser.info(`synchronisation de la file demandée : ${motif}`);
}
