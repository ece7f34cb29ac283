// The window `client`: the monitors of the machine, and opening or closing the customer display on
// one of them. Failures are notices; the list is read again after a failed opening.

import { signal } from '@preact/signals';
import type { Ecran } from '../../../regles/afficheur/ecrans';
import { messageDe } from '../../donnees/joignable';
import { annoncer } from '../../composants/avis';
import { fermerAfficheur, listerEcrans, ouvrirAfficheur } from '../../afficheur/ouverture';

export const HORS_POSTE = "L'écran client s'ouvre depuis l'application du poste, sur un second écran branché à la machine.";

export const ecrans = signal<Ecran[]>([]);
export const lectureEnCours = signal(false);
export const erreurLecture = signal<string | null>(null);
/** The monitor being opened, or "fermeture" while closing. */
export const actionEnCours = signal<string | null>(null);

export async function lireLesEcrans(): Promise<void> {
  if (lectureEnCours.value) return;
  lectureEnCours.value = true;
  try {
    ecrans.value = await listerEcrans();
    erreurLecture.value = null;
  } catch (e) {
    erreurLecture.value = messageDe(e);
  } finally {
    lectureEnCours.value = false;
  }
}

export async function ouvrirSur(id: string): Promise<void> {
  if (actionEnCours.value !== null) return;
  actionEnCours.value = id;
  try {
    await ouvrirAfficheur(id);
  } catch (e) {
    annoncer({ ton: 'erreur', titre: 'Écran client non ouvert', detail: messageDe(e) });
    void lireLesEcrans();
  } finally {
    actionEnCours.value = null;
  }
}

export async function fermer(): Promise<void> {
  if (actionEnCours.value !== null) return;
  actionEnCours.value = 'fermeture';
  try {
    await fermerAfficheur();
  } catch (e) {
    annoncer({ ton: 'erreur', titre: 'Écran client non fermé', detail: messageDe(e) });
  } finally {
    actionEnCours.value = null;
  }
}
