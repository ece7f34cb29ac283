// Opening and closing the customer display window, the memory of where it was open, and its return
// at start: only on the same monitor, and only when that monitor is not the till's own.

import { ecouter, invoke, journaliser } from '../../pont/pont';
import { ecrireLocal, lireLocal } from '../../commun/stockage';
import { CLE_AFFICHEUR, ecranARouvrir, lireEcrans, lireMemoireAfficheur, type Ecran, type MemoireAfficheur } from '../../regles/afficheur/ecrans';
import { messageDe } from '../donnees/joignable';
import { afficheurOuvert, ecranAfficheur } from './etat';
import { envoyerEtat } from './envoi';

export const EVENEMENT_PRET = 'afficheur-pret';
export const EVENEMENT_FERME = 'afficheur-ferme';
export { AFFICHEUR_HORS_POSTE as HORS_POSTE } from '../../pont/navigateur';

/** Marks the display open and sends it the state (the send follows the flag when it changes). */
function marquerOuvert(): void {
  if (afficheurOuvert.peek()) envoyerEtat();
  else afficheurOuvert.value = true;
}

const memoire = (): MemoireAfficheur => lireMemoireAfficheur(lireLocal(CLE_AFFICHEUR));
const retenir = (m: MemoireAfficheur) => ecrireLocal(CLE_AFFICHEUR, JSON.stringify(m));

/** The monitors of the machine; none outside the shell. */
export async function listerEcrans(): Promise<Ecran[]> {
  return lireEcrans(await invoke('ecrans_lister'));
}

/** Opens the display on a monitor (or moves it there) and shows the current state. */
export async function ouvrirAfficheur(ecran: string | null): Promise<void> {
  await invoke('afficheur_ouvrir', { ecran });
  ecranAfficheur.value = ecran;
  retenir({ ouvert: true, ecran });
  journaliser.info(`écran client ouvert${ecran === null ? '' : ` sur ${ecran}`}`);
  marquerOuvert();
}

export async function fermerAfficheur(): Promise<void> {
  await invoke('afficheur_fermer');
  afficheurOuvert.value = false;
  retenir({ ouvert: false, ecran: memoire().ecran });
}

/**
 * Learns whether the display is already open (a reloaded till page), then follows what the display
 * and the station say: ready (open, wants the state) and closed.
 */
export async function veillerAfficheur(): Promise<void> {
  await Promise.all([
    ecouter(EVENEMENT_PRET, () => {
      ecranAfficheur.value = ecranAfficheur.value ?? memoire().ecran;
      marquerOuvert();
    }),
    ecouter(EVENEMENT_FERME, () => {
      afficheurOuvert.value = false;
    }),
  ]).catch((e) => journaliser.alerte(`écran client non suivi : ${messageDe(e)}`));
  try {
    if (await invoke('afficheur_ouvert')) {
      ecranAfficheur.value = memoire().ecran;
      afficheurOuvert.value = true;
    }
  } catch {
    // Unknown: the display's own request will tell.
  }
}

/** Reopens the display where it was at the last change, when that monitor is still there. */
export async function rouvrirAfficheur(): Promise<void> {
  const m = memoire();
  if (!m.ouvert || m.ecran === null || afficheurOuvert.value) return;
  try {
    const ecran = ecranARouvrir(m, afficheurOuvert.value, await listerEcrans());
    if (ecran !== null) await ouvrirAfficheur(ecran);
  } catch (e) {
    journaliser.alerte(`écran client non rouvert : ${messageDe(e)}`);
  }
}
