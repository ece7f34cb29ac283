// Evaluating a workspace: the platform check and the station check-in together decide the root
// state; the check-in is repeated every five minutes while the till is open for business.

import { effect } from '@preact/signals';
import { ecrireLocal, effacerLocal, lireLocal } from '../../commun/stockage';
import { verifierPlateforme } from '../donnees/plateforme';
import { bloquant, INTERVALLE_SIGNALEMENT_MS, signalerPoste } from '../donnees/signalement';
import { utilisateur } from '../connexion/session';
import { CLE_ESPACE, cleEspace, type Espace } from './espace';
import { CLE_ACCUEILLIE, courses, espaceCourant, etat, roster } from './etat';
import { progressionStockee } from '../ouverture/modele';

const evaluations = courses();

/** A wizard under way for this space goes on, even once the service knows the business. */
function assistantEnCours(userId: string, espace: Espace): boolean {
  const p = progressionStockee(userId);
  return !!p && (espace.kind === 'personal' || espace.organizationId === p.organisationId);
}

function aUnPin(userId: string): boolean {
  return roster.value.some((c) => c.userId.toLowerCase() === userId.toLowerCase() && c.aUnPin);
}

/** Evaluates a space and enters the state it leads to. */
export async function evaluerEspace(espace: Espace, encore: () => boolean = () => true): Promise<void> {
  const user = utilisateur.value;
  if (!user) return;
  const actuelle = evaluations.commencer();
  const [plateforme, verdict] = await Promise.all([verifierPlateforme(user.id, espace), signalerPoste(espace)]);
  if (!actuelle() || !encore()) return;
  espaceCourant.value = espace;
  if (plateforme.etat === 'maintenance') etat.value = { nom: 'maintenance', message: plateforme.message };
  else if (bloquant(verdict)) etat.value = { nom: 'bloque', verdict };
  else if (plateforme.etat === 'ouverture' || assistantEnCours(user.id, espace)) etat.value = { nom: 'ouverture' };
  else if (espace.kind === 'org' && espace.role === 'cashier' && !aUnPin(user.id) && lireLocal(CLE_ACCUEILLIE(user.id)) === null)
    etat.value = { nom: 'caissiere' };
  else etat.value = { nom: 'poste' };
}

export async function choisirDansListe(espace: Espace): Promise<void> {
  ecrireLocal(CLE_ESPACE, cleEspace(espace));
  await evaluerEspace(espace);
}

/** "Changer d'espace": back to the chooser with the known list. */
export function changerEspace(): void {
  effacerLocal(CLE_ESPACE);
  evaluations.annuler();
  etat.value = { nom: 'espaces', erreur: null };
}

/** The check-in repeated while the till is open for business; a blocking verdict blocks it. */
export function veillerSignalement(): void {
  effect(() => {
    const nom = etat.value.nom;
    if (nom !== 'poste' && nom !== 'caissiere' && nom !== 'ouverture') return;
    const espace = espaceCourant.value;
    if (!espace) return;
    const minuterie = setInterval(() => {
      void signalerPoste(espace).then((v) => {
        if (bloquant(v) && etat.value.nom === nom && espaceCourant.value === espace) etat.value = { nom: 'bloque', verdict: v };
      });
    }, INTERVALLE_SIGNALEMENT_MS);
    return () => clearInterval(minuterie);
  });
}
