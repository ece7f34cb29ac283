// The station's per-user snapshots: what the till keeps to start without the network. Outside the
// shell there are none; a snapshot that cannot be written is never an error for the cashier, but
// the log keeps it (the next start without the network would miss it).

import { invoke, journaliser } from '../../pont/pont';
import { messageDe } from './joignable';

export async function lireInstantane(userId: string, cle: string): Promise<unknown> {
  try {
    return await invoke('instantane_lire', { userId, cle });
  } catch {
    return null;
  }
}

export function enregistrerInstantane(userId: string, cle: string, contenu: unknown): void {
  invoke('instantane_enregistrer', { userId, cle, contenu }).catch((e: unknown) => {
    journaliser.alerte(`instantané ${cle} non enregistré : ${messageDe(e)}`);
  });
}
