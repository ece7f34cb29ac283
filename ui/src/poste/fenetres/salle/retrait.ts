// Removing a line from the bill: the kitchen state read first (it decides which of the three
// gestures may be chosen), then the gesture with its reason. A refusal keeps the dialog open.

import { computed, signal } from '@preact/signals';
import { gesteParDefaut, gestesRetrait, situationRetrait, verifierMotifGeste, type GesteRetrait } from '../../../regles/salle/salle';
import { annoncer } from '../../composants/avis';
import { messageDe } from '../../donnees/joignable';
import { lireEnvoi, retirerLigne } from '../../donnees/salle';
import { courses } from '../../racine/etat';
import { chargerAddition } from './actions';
import { detail, dialogue } from './modele';

export const AVIS_GESTE: Record<GesteRetrait, string> = { annuler: 'Ligne annulée', offrir: 'Ligne offerte', perdre: 'Casse enregistrée' };

export interface Retrait {
  ligneId: string;
  /** The kitchen state as read; null while it is read. */
  situation: { dehors: boolean; cuisine: boolean } | null;
  geste: GesteRetrait | null;
  motif: string;
  occupe: boolean;
}
export const retrait = signal<Retrait | null>(null);

export const offresRetrait = computed(() => {
  const s = retrait.value?.situation;
  return s ? gestesRetrait(s.dehors, s.cuisine) : [];
});
export const problemeRetrait = computed(() => {
  const r = retrait.value;
  return r?.geste ? verifierMotifGeste(r.geste, r.motif) : null;
});

const lectures = courses();

function modifier(ligneId: string, x: Partial<Retrait>): void {
  const r = retrait.value;
  if (r?.ligneId === ligneId) retrait.value = { ...r, ...x };
}

/** The "✕" of a line: the dialog opens while the kitchen state is read. */
export async function demanderRetrait(ligneId: string): Promise<void> {
  const d = detail.value;
  if (!d) return;
  retrait.value = { ligneId, situation: null, geste: null, motif: '', occupe: false };
  dialogue.value = { nom: 'retrait', ligneId };
  const encore = lectures.commencer();
  const envoi = await lireEnvoi(d.order.id).catch(() => null);
  if (!encore()) return;
  const servie = d.lines.find((l) => l.id === ligneId)?.status === 'servie';
  const situation = situationRetrait(envoi, ligneId, servie);
  modifier(ligneId, { situation, geste: gesteParDefaut(gestesRetrait(situation.dehors, situation.cuisine)) });
}

export function choisirGeste(geste: GesteRetrait): void {
  if (retrait.value) modifier(retrait.value.ligneId, { geste });
}

export function saisirMotifRetrait(motif: string): void {
  if (retrait.value) modifier(retrait.value.ligneId, { motif });
}

/** "Valider": the gesture; done, the dialog closes; refused, it stays with the notice. */
export async function validerRetrait(): Promise<void> {
  const r = retrait.value;
  if (!r?.geste || r.occupe || problemeRetrait.value !== null) return;
  modifier(r.ligneId, { occupe: true });
  try {
    await retirerLigne(r.geste, r.ligneId, r.motif);
    annoncer({ ton: 'succes', titre: AVIS_GESTE[r.geste] });
    if (dialogue.value?.nom === 'retrait' && dialogue.value.ligneId === r.ligneId) dialogue.value = null;
    retrait.value = null;
  } catch (e) {
    annoncer({ ton: 'erreur', titre: 'Geste refusé', detail: messageDe(e) });
    modifier(r.ligneId, { occupe: false });
  } finally {
    void chargerAddition();
  }
}
