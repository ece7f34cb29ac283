// The station's queue of sales waiting for the network, one per cashier and workspace (`Portee`).
// Outside the station the page keeps the same queues in memory with the station's rules, for as
// long as it lives, so the counter and the replay work the same way (pont/navigateur.ts).

import { signal } from '@preact/signals';
import { invoke, type ApercuFile, type EtatBase, type HistoriqueVente, type Portee } from '../../pont/pont';
import type { VenteEnFile } from '../../regles/vente/vente';

export { BASE_HORS_POSTE, ventesEnMemoire, viderFileMemoire } from '../../pont/navigateur';

export type EntreeHistorique = HistoriqueVente;

export const BASE_INJOIGNABLE: EtatBase = { durable: false, incident: 'Base locale injoignable.' };

/** Counts the sales added from this page, so the queue's views read it again. */
export const ajouts = signal(0);

const estVente = (v: unknown): v is VenteEnFile =>
  typeof v === 'object' && v !== null && typeof (v as { reference?: unknown }).reference === 'string';

/** Adds a sale to the queue; rejects with the station's message when it is not kept. */
export async function ajouterALaFile(portee: Portee, vente: VenteEnFile): Promise<void> {
  await invoke('file_ajouter', { portee, vente });
  ajouts.value++;
}

/** This scope's queued sales (waiting and refused). */
export async function lireFile(portee: Portee): Promise<VenteEnFile[]> {
  return (await invoke('file_lire', { portee })).filter(estVente);
}

/** The counts and the first sales of this scope's queue (refused ones first, then waiting ones,
 * each oldest first, at most `limite` of each), without reading the whole backlog. */
export async function apercuFile(portee: Portee, limite: number): Promise<ApercuFile> {
  const a = await invoke('file_apercu', { portee, limite });
  return { enAttente: a.enAttente, refusees: a.refusees, ventes: a.ventes.filter(estVente) };
}

export async function marquerSynchronisee(portee: Portee, reference: string, numeroDefinitif: string): Promise<void> {
  await invoke('file_synchronisee', { portee, reference, numeroDefinitif });
}

/** Records a refusal: the sale with its new status, attempts and reason. */
export async function consigner(portee: Portee, vente: VenteEnFile): Promise<void> {
  await invoke('file_consigner', { portee, vente });
}

export async function remettreEnAttente(portee: Portee, reference: string): Promise<void> {
  await invoke('file_remettre_en_attente', { portee, reference });
}

export async function retirer(portee: Portee, reference: string): Promise<void> {
  await invoke('file_retirer', { portee, reference });
}

export function historique(portee: Portee, limite: number): Promise<EntreeHistorique[]> {
  return invoke('file_historique', { portee, limite });
}

/** Pairs of workspace key and count of this user's queued sales. */
export function compterParEspace(userId: string): Promise<Array<[string, number]>> {
  return invoke('file_compter_par_espace', { userId });
}

export async function etatBase(): Promise<EtatBase> {
  try {
    return await invoke('base_etat');
  } catch {
    return BASE_INJOIGNABLE;
  }
}
