// What the customer display shows: the last message from the till, checked before use, and which of
// its lines are new since the message before. The display reads nothing else; in the shell it asks
// the till for the current state as soon as it listens.

import { batch, signal } from '@preact/signals';
import { ecouter, emettre } from '../pont/pont';
import { etatRepos, lignesNouvelles, validerEtatAfficheur, type EtatAfficheur } from '../regles/afficheur/afficheur';

export const EVENEMENT_ETAT = 'afficheur-etat';
export const EVENEMENT_PRET = 'afficheur-pret';

export const etatAffiche = signal<EtatAfficheur>(etatRepos('', 'XAF'));
/** One flag per line of a sale: not in the previous message. */
export const nouvelles = signal<boolean[]>([]);
/** Counts the messages, so that a line new again starts its highlight again. */
export const numeroMessage = signal(0);

export function recevoir(message: unknown): void {
  const etat = validerEtatAfficheur(message);
  batch(() => {
    nouvelles.value = lignesNouvelles(etatAffiche.peek(), etat);
    numeroMessage.value++;
    etatAffiche.value = etat;
  });
}

/** Listens to the till, then says it is ready; resolves with the function that stops listening. */
export async function ecouterPoste(): Promise<() => void> {
  const arreter = await ecouter<unknown>(EVENEMENT_ETAT, recevoir);
  await emettre('main', EVENEMENT_PRET).catch(() => {});
  return arreter;
}
