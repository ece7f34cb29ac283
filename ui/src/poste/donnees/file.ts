// The station's queue of sales waiting for the network, one per cashier and workspace (`Portee`).
// Outside the shell there is no station: the page keeps the same queues in memory, with the
// station's rules (`creerFileMemoire`), for as long as it lives, so the counter and the replay work
// the same way; the history stays empty there.

import { signal } from '@preact/signals';
import { creerFileMemoire, etatFileVide } from '../../pont/fileMemoire';
import { dansCoquille, invoke, type ApercuFile, type EtatBase, type HistoriqueVente, type Portee } from '../../pont/pont';
import type { VenteEnFile } from '../../regles/vente/vente';

export type EntreeHistorique = HistoriqueVente;

export const BASE_HORS_POSTE: EtatBase = {
  durable: false,
  incident: 'Poste lancé hors de l\'application : les ventes hors ligne ne survivront pas à un rechargement.',
};
export const BASE_INJOIGNABLE: EtatBase = { durable: false, incident: 'Base locale injoignable.' };

/** Counts the sales added from this page, so the queue's views read it again. */
export const ajouts = signal(0);

let etatMemoire = etatFileVide();
const memoire = creerFileMemoire(() => etatMemoire);

const estVente = (v: unknown): v is VenteEnFile =>
  typeof v === 'object' && v !== null && typeof (v as { reference?: unknown }).reference === 'string';

/** Adds a sale to the queue; rejects with the station's message when it is not kept. */
export async function ajouterALaFile(portee: Portee, vente: VenteEnFile): Promise<void> {
  if (dansCoquille()) await invoke('file_ajouter', { portee, vente });
  else memoire.file_ajouter({ portee, vente });
  ajouts.value++;
}

/** This scope's queued sales (waiting and refused). */
export async function lireFile(portee: Portee): Promise<VenteEnFile[]> {
  const ventes = dansCoquille() ? await invoke('file_lire', { portee }) : memoire.file_lire({ portee });
  return ventes.filter(estVente);
}

/** The counts and the first sales of this scope's queue (refused ones first, then waiting ones,
 * each oldest first, at most `limite` of each), without reading the whole backlog. */
export async function apercuFile(portee: Portee, limite: number): Promise<ApercuFile> {
  const a = dansCoquille() ? await invoke('file_apercu', { portee, limite }) : memoire.file_apercu({ portee, limite });
  return { enAttente: a.enAttente, refusees: a.refusees, ventes: a.ventes.filter(estVente) };
}

export async function marquerSynchronisee(portee: Portee, reference: string, numeroDefinitif: string): Promise<void> {
  if (dansCoquille()) await invoke('file_synchronisee', { portee, reference, numeroDefinitif });
  else memoire.file_synchronisee({ portee, reference, numeroDefinitif });
}

/** Records a refusal: the sale with its new status, attempts and reason. */
export async function consigner(portee: Portee, vente: VenteEnFile): Promise<void> {
  if (dansCoquille()) await invoke('file_consigner', { portee, vente });
  else memoire.file_consigner({ portee, vente });
}

export async function remettreEnAttente(portee: Portee, reference: string): Promise<void> {
  if (dansCoquille()) await invoke('file_remettre_en_attente', { portee, reference });
  else memoire.file_remettre_en_attente({ portee, reference });
}

export async function retirer(portee: Portee, reference: string): Promise<void> {
  if (dansCoquille()) await invoke('file_retirer', { portee, reference });
  else memoire.file_retirer({ portee, reference });
}

export async function historique(portee: Portee, limite: number): Promise<EntreeHistorique[]> {
  if (!dansCoquille()) return [];
  return invoke('file_historique', { portee, limite });
}

/** Pairs of workspace key and count of this user's queued sales. */
export async function compterParEspace(userId: string): Promise<Array<[string, number]>> {
  return dansCoquille() ? invoke('file_compter_par_espace', { userId }) : memoire.file_compter_par_espace({ userId });
}

export async function etatBase(): Promise<EtatBase> {
  if (!dansCoquille()) return BASE_HORS_POSTE;
  try {
    return await invoke('base_etat');
  } catch {
    return BASE_INJOIGNABLE;
  }
}

/** The sales kept by the page outside the shell, all scopes together (tests). */
export function ventesEnMemoire(): readonly VenteEnFile[] {
  return memoire.enAttente().map((l) => l.vente as unknown as VenteEnFile);
}

/** Forgets the sales kept by the page outside the shell, as a new page would (tests). */
export function viderFileMemoire(): void {
  etatMemoire = etatFileVide();
}
