// The till's side of the opening screen: each step reached is recorded and sent to the opening
// window; every "demarrage-ecoute" is answered with the current step, so an opening page that starts
// listening late still shows the right one. Once the till leaves its start-up, `pret` is sent, the
// reporting stops, and 450 ms later the station is asked to show the till.

import { signal } from '@preact/signals';
import { ecouter, emettre, invoke, journaliser } from '../../pont/pont';
import { ETAPES, EVENEMENT_ECOUTE, EVENEMENT_ETAPE, type Etape } from '../../demarrage/etapes';

export const DELAI_FIN_OUVERTURE_MS = 450;

export const etapeOuverture = signal<Etape>('interface');
let termine = false;

function envoyer(etape: Etape): void {
  emettre('demarrage', EVENEMENT_ETAPE, etape).catch(() => {});
}

/** Records a step; steps never go back, and nothing is sent once reporting is finished. */
export function signalerEtape(etape: Etape): void {
  if (termine) return;
  if (ETAPES.indexOf(etape) <= ETAPES.indexOf(etapeOuverture.value)) return;
  etapeOuverture.value = etape;
  envoyer(etape);
}

export function ecouterOuverture(): void {
  void ecouter(EVENEMENT_ECOUTE, () => {
    if (!termine) envoyer(etapeOuverture.value);
  }).catch(() => {});
  envoyer(etapeOuverture.value);
}

/** The till is ready: `pret`, then the opening window is closed 450 ms later. Runs once. */
export function terminerOuverture(): void {
  if (termine) return;
  signalerEtape('pret');
  termine = true;
  setTimeout(() => {
    invoke('demarrage_termine').catch((e: Error) => journaliser.alerte(`écran d'ouverture non refermé : ${e.message}`));
  }, DELAI_FIN_OUVERTURE_MS);
}
