// What the till sends to the customer display. The counter sets the state of its cart (none when
// its window goes away, the cashed sale at checkout); the frame forces rest whenever the till is not
// open and in front of the cashier; the training sale lifts that while it runs. Every change is sent
// at once to an open display; a lost send is repaired by the next change or the display's request.

import { effect, signal } from '@preact/signals';
import { emettre } from '../../pont/pont';
import type { Devise } from '../../regles/commun/montants';
import { etatAEnvoyer, type EtatAfficheur } from '../../regles/afficheur/afficheur';
import { afficheurOuvert } from './etat';

export const EVENEMENT_ETAT = 'afficheur-etat';
/** A cashed sale stays on the display this long, then the welcome screen comes back. */
export const DUREE_ENCAISSEE_MS = 15_000;

const tenu = signal<EtatAfficheur | null>(null);
const commerce = signal('');
const devise = signal<Devise>('XAF');
const reposForce = signal(false);
const reposLeve = signal(false);
let retourAuRepos: ReturnType<typeof setTimeout> | undefined;

/** The counter's state for the display; null when it has none. */
export function montrerSurAfficheur(etat: EtatAfficheur | null): void {
  clearTimeout(retourAuRepos);
  if (etat) {
    commerce.value = etat.commerce;
    devise.value = etat.devise;
  }
  tenu.value = etat;
  if (etat?.phase === 'encaissee') {
    retourAuRepos = setTimeout(() => {
      if (tenu.peek() === etat) tenu.value = null;
    }, DUREE_ENCAISSEE_MS);
  }
}

/** The business name (and currency) of the welcome screen. */
export function nommerCommerce(nom: string, code?: Devise): void {
  commerce.value = nom;
  if (code) devise.value = code;
}

/** Set by the frame: rest whenever the till is locked or not on its own screen. */
export function forcerRepos(actif: boolean): void {
  reposForce.value = actif;
}

/** The training sale shows its cart even though the till is not open yet. */
export function leverRepos(actif: boolean): void {
  reposLeve.value = actif;
}

/** The state the display must show now. */
export function etatAMontrer(): EtatAfficheur {
  return etatAEnvoyer(tenu.value, reposForce.value && !reposLeve.value, commerce.value, devise.value);
}

/** Sends the current state to an open display; failures are ignored. */
export function envoyerEtat(): void {
  const etat = etatAMontrer();
  if (!afficheurOuvert.value) return;
  emettre('afficheur', EVENEMENT_ETAT, etat).catch(() => {});
}

/** Sends again whenever anything that decides the shown state changes. */
export function suivreEnvoi(): () => void {
  return effect(envoyerEtat);
}

/** Back to the page's first state (tests). */
export function oublierEnvoi(): void {
  clearTimeout(retourAuRepos);
  tenu.value = null;
  commerce.value = '';
  devise.value = 'XAF';
  reposForce.value = false;
  reposLeve.value = false;
}
