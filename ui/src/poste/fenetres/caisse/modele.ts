// The closing window: the Z report of the cashier's open session, the note and the counted cash,
// the queue's hold on the closing, the closing itself and the sheet that follows.

import { computed, signal } from '@preact/signals';
import { clotureAutorisee, ecartCaisse, type FicheCloture, type RapportZ } from '../../../regles/caisse/caisse';
import { lireMontant } from '../../../regles/commun/montants';
import { annoncer } from '../../composants/avis';
import { cloturerSession, lireFicheSession, lireRapportSession } from '../../donnees/cloture';
import { messageDe } from '../../donnees/joignable';
import { suivreChangements } from '../../donnees/changements';
import { relireSessionCaisse, session } from '../../racine/contexte';
import { courses } from '../../racine/etat';
import { nombreEnAttente, synchroniser } from '../../racine/synchro';

export type EtatRapport = { phase: 'chargement' } | { phase: 'pret'; rapport: RapportZ } | { phase: 'indisponible' };

export const rapport = signal<EtatRapport>({ phase: 'chargement' });
export const note = signal('');
export const compteSaisi = signal('');
export const confirmation = signal(false);
export const clotureEnCours = signal(false);
export const erreurCloture = signal<string | null>(null);
/** The sheet of the session just closed, shown until "Terminer". */
export const fiche = signal<FicheCloture | null>(null);

export const attendu = computed(() => (rapport.value.phase === 'pret' ? rapport.value.rapport.attenduEnCaisse : null));
export const ecart = computed(() => ecartCaisse(attendu.value, compteSaisi.value));
export const clotureInterdite = computed(() => !clotureAutorisee(nombreEnAttente.value));

const lectures = courses();

/** Reads the Z report of the open session ("Recalculer" too). */
export async function chargerRapport(): Promise<void> {
  const s = session.value;
  if (!s) return;
  const encore = lectures.commencer();
  rapport.value = { phase: 'chargement' };
  const r = await lireRapportSession(s.id);
  if (!encore()) return;
  rapport.value = r ? { phase: 'pret', rapport: r } : { phase: 'indisponible' };
}

/** While the window shows, sales, settlements and payments made elsewhere read its report again. */
export function suivreCaisse(): () => void {
  return suivreChangements(['caisse', 'ventes'], () => void chargerRapport());
}

/** "Synchroniser": the queue's waiting sales first, then the report again. */
export async function synchroniserPuisRecalculer(): Promise<void> {
  await synchroniser();
  await chargerRapport();
}

/** Reads the cashier's open session again (none after a closing) and keeps it in the context. */
/** "Clôturer" in the confirmation: the closing, then the sheet; an error stays in the dialog. */
export async function cloturer(): Promise<void> {
  const s = session.value;
  if (!s || clotureEnCours.value || clotureInterdite.value) return;
  clotureEnCours.value = true;
  erreurCloture.value = null;
  try {
    const compte = compteSaisi.value.trim() === '' ? null : lireMontant(compteSaisi.value);
    await cloturerSession(s.id, compte, note.value);
  } catch (e) {
    erreurCloture.value = messageDe(e);
    clotureEnCours.value = false;
    return;
  }
  let lue: FicheCloture;
  try {
    lue = await lireFicheSession(s.id);
  } catch {
    lue = { code: s.code, ouverteLe: s.openedAt || null, clotureeLe: null, chiffres: null };
  }
  fiche.value = lue;
  annoncer({ ton: 'succes', titre: `Caisse ${s.code} clôturée` });
  confirmation.value = false;
  note.value = '';
  compteSaisi.value = '';
  rapport.value = { phase: 'chargement' };
  clotureEnCours.value = false;
  await relireSessionCaisse(true);
}

/** "Terminer": back to the window without a session. */
export function terminer(): void {
  fiche.value = null;
}

/** "Clôturer la caisse" asks first; "Revenir" takes it back and forgets the failure shown. */
export function demanderCloture(): void {
  confirmation.value = true;
}

export function renoncerCloture(): void {
  confirmation.value = false;
  erreurCloture.value = null;
}

export function saisirNote(texte: string): void {
  note.value = texte;
}

export function saisirCompte(texte: string): void {
  compteSaisi.value = texte;
}
