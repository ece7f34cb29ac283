// Signing out ("Se déconnecter", "Changer de compte"): the stored space is forgotten, the cashier
// and her own session copy leave the station, then the hosted client signs out.

import { invoke, journaliser } from '../../pont/pont';
import { effacerLocal } from '../../commun/stockage';
import { deconnecterDuService } from '../donnees/authentification';
import { messageDe } from '../donnees/joignable';
import { cleCopie, idMinuscule, utilisateur } from '../connexion/session';
import { modeVerrou } from '../verrou/verrou';
import { CLE_ESPACE } from './espace';

export async function deconnecter(): Promise<void> {
  effacerLocal(CLE_ESPACE);
  const user = utilisateur.value;
  if (user) {
    // Each step is best effort and the sign-out goes on whatever they answer, but a cashier or a
    // session copy left on the station is said in the log.
    await invoke('caissier_oublier', { userId: idMinuscule(user) }).catch((e: unknown) => {
      journaliser.alerte(`déconnexion : caissier non oublié sur le poste : ${messageDe(e)}`);
    });
    await invoke('coffre_effacer', { cle: cleCopie(user.id) }).catch((e: unknown) => {
      journaliser.alerte(`déconnexion : copie de session non effacée du coffre : ${messageDe(e)}`);
    });
  }
  await deconnecterDuService();
  // The page starts again, with nothing of the old session in memory.
  modeVerrou.value = 'ouvert';
  window.location.reload();
}
