// The till frame's side of the customer display: rest is forced unless the till is open on its own
// screen with the lock open; the welcome screen carries the workspace's name; the counter's cart
// leaves the display with the counter's window; the display comes back at start where it was.

import { effect, type ReadonlySignal } from '@preact/signals';
import { capacites } from '../../pont/pont';
import { etat } from '../racine/etat';
import { devise, nomDuCommerce } from '../racine/contexte';
import { modeVerrou } from '../verrou/verrou';
import { fenetresOuvertes } from '../accueil/fenetres';
import { forcerRepos, leverRepos, montrerSurAfficheur, nommerCommerce, suivreEnvoi } from './envoi';
import type { EtatAfficheur } from '../../regles/afficheur/afficheur';
import { rouvrirAfficheur, veillerAfficheur } from './ouverture';

export const FENETRE_DU_PANIER = 'comptoir';

/** Installs the display's follow-up for the page's life; answers the function that stops it. */
export function suivreAfficheur(): () => void {
  const arrets = [
    effect(() => forcerRepos(!(etat.value.nom === 'poste' && modeVerrou.value === 'ouvert'))),
    effect(() => {
      if (etat.value.nom === 'poste') nommerCommerce(nomDuCommerce.value, devise.value);
    }),
    suivreFenetreDuPanier(),
    suivreEnvoi(),
  ];
  if (capacites().afficheur) {
    const veille = veillerAfficheur();
    let rouvert = false;
    arrets.push(
      effect(() => {
        if (rouvert || etat.value.nom !== 'poste') return;
        rouvert = true;
        void veille.then(rouvrirAfficheur);
      }),
    );
  }
  return () => arrets.forEach((a) => a());
}

function suivreFenetreDuPanier(): () => void {
  let panierOuvert = false;
  return effect(() => {
    const ouvert = fenetresOuvertes.value.includes(FENETRE_DU_PANIER);
    if (panierOuvert && !ouvert) montrerSurAfficheur(null);
    panierOuvert = ouvert;
  });
}

/**
 * Follows a cart that publishes its display state as a signal: every new state is shown (a rest
 * state stands for no cart, so the welcome keeps the workspace's name), and while `entrainement`
 * holds, the training cart shows although the till is not open yet.
 */
export function relierPanier(etatPanier: ReadonlySignal<EtatAfficheur | null>, entrainement?: ReadonlySignal<boolean>): () => void {
  const arrets = [
    effect(() => {
      const e = etatPanier.value;
      montrerSurAfficheur(e === null || e.phase === 'repos' ? null : e);
    }),
  ];
  if (entrainement) arrets.push(effect(() => leverRepos(entrainement.value)));
  return () => arrets.forEach((a) => a());
}
