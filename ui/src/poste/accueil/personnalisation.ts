// The layout editor's model: every change applies at once and is saved 600 ms after the last one,
// so a burst of changes makes one save. A failed save keeps the layout applied on this station.

import { signal } from '@preact/signals';
import {
  afficherTuile,
  changerTaille,
  deplacerTuile,
  dispositionParDefaut,
  masquerTuile,
  type Disposition,
  type Taille,
} from '../../regles/accueil/accueil';
import { enregistrerDisposition } from '../donnees/dispositions';
import { messageDe } from '../donnees/joignable';
import { utilisateur } from '../connexion/session';
import { annoncer } from '../composants/avis';
import { espaceCourant } from '../racine/etat';
import { disposition, dispositionNonEnregistree, enregistrerContexte } from '../racine/contexte';

export const DELAI_ENREGISTREMENT_MS = 600;

export const enPersonnalisation = signal(false);
/** The tile touched in the editor, whose choices are shown. */
export const tuileChoisie = signal<string | null>(null);

const attente = { minuterie: null as ReturnType<typeof setTimeout> | null };

export function messageEchecDisposition(erreur: string): string {
  return `La disposition n'a pas pu être enregistrée : ${erreur}. Elle reste appliquée sur ce poste.`;
}

async function enregistrer(): Promise<void> {
  const espace = espaceCourant.value;
  const user = utilisateur.value;
  if (!espace || !user) return;
  try {
    await enregistrerDisposition(espace, user.id, disposition.value);
    if (!attente.minuterie) dispositionNonEnregistree.value = false;
  } catch (e) {
    annoncer({ ton: 'erreur', titre: messageEchecDisposition(messageDe(e).replace(/\.$/, '')) });
  }
}

function appliquer(d: Disposition): void {
  if (d === disposition.value) return;
  disposition.value = d;
  dispositionNonEnregistree.value = true;
  enregistrerContexte();
  if (attente.minuterie) clearTimeout(attente.minuterie);
  attente.minuterie = setTimeout(() => {
    attente.minuterie = null;
    void enregistrer();
  }, DELAI_ENREGISTREMENT_MS);
}

export const tailleTuile = (id: string, t: Taille) => appliquer(changerTaille(disposition.value, id, t));
export const avancerTuile = (id: string) => appliquer(deplacerTuile(disposition.value, id, 1));
export const reculerTuile = (id: string) => appliquer(deplacerTuile(disposition.value, id, -1));
export function masquer(id: string): void {
  appliquer(masquerTuile(disposition.value, id));
  tuileChoisie.value = null;
}
export const montrer = (id: string) => appliquer(afficherTuile(disposition.value, id));
export const dispositionDOrigine = () => appliquer(dispositionParDefaut());

export function personnaliser(actif: boolean): void {
  enPersonnalisation.value = actif;
  tuileChoisie.value = null;
}

/** A touch on a tile while editing: chosen, or no longer when it was. */
export function basculerTuileChoisie(id: string): void {
  tuileChoisie.value = tuileChoisie.value === id ? null : id;
}
