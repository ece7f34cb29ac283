// The control window: today's cancellations, discounts and losses, and the team's month.

import { computed, signal } from '@preact/signals';
import { dateDuJour } from '../../../regles/commun/dates';
import { bornesMois, decalerMois, moisCourant, type Mois } from '../../../regles/caisse/controle';
import { comparatifEquipe, type LigneEquipe } from '../../../regles/caisse/equipe';
import { lireComparatif, lireControleDuJour, MOIS_INVALIDE, type ControleDuJour } from '../../donnees/controle';
import { messageDe } from '../../donnees/joignable';
import { suivreChangements } from '../../donnees/changements';
import { fuseau } from '../../racine/contexte';
import { courses, espaceCourant } from '../../racine/etat';

export type Lecture<T> = { phase: 'chargement' } | { phase: 'pret'; valeur: T } | { phase: 'erreur'; message: string };
export type Onglet = 'jour' | 'equipe';

export const onglet = signal<Onglet>('jour');
export const jour = signal<Lecture<ControleDuJour>>({ phase: 'chargement' });
export const mois = signal<Mois>(moisCourant(new Date()));
export const equipe = signal<Lecture<LigneEquipe[]>>({ phase: 'chargement' });

/** "Équipe" is for an organisation's owners, admins and managers. */
export const equipeVisible = computed(() => {
  const e = espaceCourant.value;
  return e?.kind === 'org' && ['owner', 'admin', 'manager'].includes(e.role);
});

const lecturesJour = courses();
const lecturesEquipe = courses();

export async function chargerJour(): Promise<void> {
  const espace = espaceCourant.value;
  if (!espace) return;
  const encore = lecturesJour.commencer();
  if (jour.value.phase === 'erreur') jour.value = { phase: 'chargement' };
  try {
    const valeur = await lireControleDuJour(espace, dateDuJour(new Date(), fuseau.value));
    if (encore()) jour.value = { phase: 'pret', valeur };
  } catch (e) {
    if (encore()) jour.value = { phase: 'erreur', message: messageDe(e) };
  }
}

export async function chargerEquipe(): Promise<void> {
  const espace = espaceCourant.value;
  if (!espace) return;
  const encore = lecturesEquipe.commencer();
  equipe.value = { phase: 'chargement' };
  try {
    const bornes = bornesMois(mois.value);
    if (!bornes) throw new Error(MOIS_INVALIDE);
    const valeur = comparatifEquipe(await lireComparatif(espace, bornes.debut, bornes.fin));
    if (encore()) equipe.value = { phase: 'pret', valeur };
  } catch (e) {
    if (encore()) equipe.value = { phase: 'erreur', message: messageDe(e) };
  }
}

export function changerMois(delta: number): void {
  mois.value = decalerMois(mois.value, delta);
  void chargerEquipe();
}

/** While the day's control shows, a sale or a cancellation made elsewhere reads it again. */
export function suivreControle(): () => void {
  return suivreChangements(['ventes'], () => void chargerJour());
}

export function oublierControle(): void {
  lecturesJour.annuler();
  lecturesEquipe.annuler();
  onglet.value = 'jour';
  jour.value = { phase: 'chargement' };
  equipe.value = { phase: 'chargement' };
  mois.value = moisCourant(new Date());
}

export function choisirOnglet(o: Onglet): void {
  onglet.value = o;
}
