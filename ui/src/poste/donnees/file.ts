// The station's queue of sales waiting for the network, one per cashier and workspace (`Portee`).
// Outside the shell there is no station: the page keeps the same queues in memory for as long as it
// lives (no history), so the counter and the replay work the same way.

import { signal } from '@preact/signals';
import { dansCoquille, invoke, type EtatBase, type Portee } from '../../pont/pont';
import type { VenteEnFile } from '../../regles/vente/vente';

export interface EntreeHistorique {
  vente: VenteEnFile;
  statut: 'synchronisee' | 'retiree';
  numeroDefinitif: string | null;
  majLe: string;
}

export const BASE_HORS_POSTE: EtatBase = {
  durable: false,
  incident: 'Poste lancé hors de l\'application : les ventes hors ligne ne survivront pas à un rechargement.',
};
export const BASE_INJOIGNABLE: EtatBase = { durable: false, incident: 'Base locale injoignable.' };

/** Counts the sales added from this page, so the queue's views read it again. */
export const ajouts = signal(0);

const memoire = new Map<string, VenteEnFile[]>();
const cle = (p: Portee) => `${p.userId}|${p.espace}`;
const file = (p: Portee): VenteEnFile[] => {
  let f = memoire.get(cle(p));
  if (!f) memoire.set(cle(p), (f = []));
  return f;
};

const estVente = (v: unknown): v is VenteEnFile =>
  typeof v === 'object' && v !== null && typeof (v as { reference?: unknown }).reference === 'string';

/** Adds a sale to the queue; rejects with the station's message when it is not kept. */
export async function ajouterALaFile(portee: Portee, vente: VenteEnFile): Promise<void> {
  if (dansCoquille()) await invoke('file_ajouter', { portee, vente });
  else {
    const f = file(portee);
    if (!f.some((v) => v.reference === vente.reference)) f.push(structuredClone(vente));
  }
  ajouts.value++;
}

/** This scope's queued sales (waiting and refused). */
export async function lireFile(portee: Portee): Promise<VenteEnFile[]> {
  if (!dansCoquille()) return structuredClone(file(portee));
  return (await invoke('file_lire', { portee })).filter(estVente);
}

/** What a refresh shows: the scope's counts and its oldest sales, at most `limite` of each state. */
export interface ApercuFile {
  enAttente: number;
  refusees: number;
  /** Refused ones first, then waiting ones, each oldest first. */
  ventes: VenteEnFile[];
}

/** The counts and the first sales of this scope's queue, without reading the whole backlog. */
export async function apercuFile(portee: Portee, limite: number): Promise<ApercuFile> {
  if (!dansCoquille()) {
    const f = file(portee);
    const premieres = (statut: VenteEnFile['statut']) =>
      f.filter((v) => v.statut === statut).sort((a, b) => (a.creeLe < b.creeLe ? -1 : a.creeLe > b.creeLe ? 1 : 0));
    const refusees = premieres('refusee');
    const enAttente = premieres('en_attente');
    return {
      enAttente: enAttente.length,
      refusees: refusees.length,
      ventes: structuredClone([...refusees.slice(0, limite), ...enAttente.slice(0, limite)]),
    };
  }
  const a = await invoke('file_apercu', { portee, limite });
  return { enAttente: a.enAttente, refusees: a.refusees, ventes: a.ventes.filter(estVente) };
}

export async function marquerSynchronisee(portee: Portee, reference: string, numeroDefinitif: string): Promise<void> {
  if (dansCoquille()) {
    await invoke('file_synchronisee', { portee, reference, numeroDefinitif });
    return;
  }
  retirerDeLaMemoire(portee, reference);
}

/** Records a refusal: the sale with its new status, attempts and reason. */
export async function consigner(portee: Portee, vente: VenteEnFile): Promise<void> {
  if (dansCoquille()) {
    await invoke('file_consigner', { portee, vente });
    return;
  }
  const f = file(portee);
  const i = f.findIndex((v) => v.reference === vente.reference);
  if (i >= 0) f[i] = structuredClone(vente);
}

export async function remettreEnAttente(portee: Portee, reference: string): Promise<void> {
  if (dansCoquille()) {
    await invoke('file_remettre_en_attente', { portee, reference });
    return;
  }
  const v = file(portee).find((x) => x.reference === reference);
  if (v) Object.assign(v, { statut: 'en_attente', motif: null });
}

export async function retirer(portee: Portee, reference: string): Promise<void> {
  if (dansCoquille()) {
    await invoke('file_retirer', { portee, reference });
    return;
  }
  retirerDeLaMemoire(portee, reference);
}

function retirerDeLaMemoire(portee: Portee, reference: string): void {
  memoire.set(cle(portee), file(portee).filter((v) => v.reference !== reference));
}

export async function historique(portee: Portee, limite: number): Promise<EntreeHistorique[]> {
  if (!dansCoquille()) return [];
  return (await invoke('file_historique', { portee, limite })) as EntreeHistorique[];
}

/** Pairs of workspace key and count of this user's queued sales. */
export async function compterParEspace(userId: string): Promise<Array<[string, number]>> {
  if (!dansCoquille()) {
    return [...memoire.entries()]
      .filter(([k]) => k.startsWith(`${userId}|`))
      .map(([k, f]) => [k.slice(userId.length + 1), f.length] as [string, number]);
  }
  return invoke('file_compter_par_espace', { userId });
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
  return [...memoire.values()].flat();
}
