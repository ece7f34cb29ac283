// The sign-in actions the screens call: password and Google. Both end in `apresConnexion` (the
// cashier is recorded on the station and any lock is lifted).

import { capacites, ecouterLiens, journal, ouvrir } from '../../pont/pont';
import { configuration, pageDuSite } from '../hote/config';
import { adresseConnexionGoogle, connecterAvecMotDePasse, echangerCodeGoogle } from '../donnees/authentification';
import { apresConnexion } from '../racine/demarrage';
import { ConnexionGoogle } from './google';
import { traduireErreurConnexion } from '../../regles/connexion/connexion';

let google: ConnexionGoogle | null = null;

export function connexionGoogle(): ConnexionGoogle {
  if (!google) throw new Error('connexion Google non initialisée');
  return google;
}

export function initialiserConnexion(): void {
  google = new ConnexionGoogle({
    liensDeRetour: () => capacites().liens,
    prefixeAutorisation: `${configuration.serviceUrl}/auth/v1/authorize?`,
    adresseAutorisation: () => adresseConnexionGoogle(pageDuSite('/auth/poste')),
    ouvrir,
    ecouterLiens,
    echanger: echangerCodeGoogle,
    apresConnexion,
    journal,
  });
  window.addEventListener('offline', () => google?.horsLigne());
}

/** Signs in with e-mail and password; answers the French error, or null on success. */
export async function connecterParMotDePasse(email: string, motDePasse: string): Promise<string | null> {
  try {
    const refus = await connecterAvecMotDePasse(email, motDePasse);
    if (refus !== null) return traduireErreurConnexion(refus);
  } catch (e) {
    return traduireErreurConnexion(e instanceof Error ? e.message : String(e));
  }
  await apresConnexion();
  return null;
}
