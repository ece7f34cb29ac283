// The station's queue of sales waiting for the network (`file_ajouter`). Outside the shell there is
// no station: the page keeps them in memory for as long as it lives.

import { dansCoquille, invoke, type Portee } from '../../pont/pont';
import type { VenteEnFile } from '../../regles/vente/vente';

const enMemoire: VenteEnFile[] = [];

/** Adds a sale to the queue; rejects with the station's message when it is not kept. */
export async function ajouterALaFile(portee: Portee, vente: VenteEnFile): Promise<void> {
  if (dansCoquille()) {
    await invoke('file_ajouter', { portee, vente });
    return;
  }
  enMemoire.push(structuredClone(vente));
}

/** The sales kept by the page outside the shell. */
export function ventesEnMemoire(): readonly VenteEnFile[] {
  return enMemoire;
}
