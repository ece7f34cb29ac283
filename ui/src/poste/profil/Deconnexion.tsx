// "Se déconnecter", always confirmed: the session and the PIN leave the station. Offline, the
// cashier is told that coming back needs the network.

import { useState } from 'preact/hooks';
import { enLigne } from '../racine/reseau';
import { deconnecter } from '../racine/sortie';
import { Dialogue } from '../composants/Dialogue';

export const HORS_LIGNE_RECONNEXION = 'Hors ligne : pour revenir, il faudra que le réseau soit revenu.';

export function BoutonDeconnexion({ classe }: { classe?: string }) {
  const [demande, setDemande] = useState(false);
  const [occupe, setOccupe] = useState(false);
  return (
    <>
      <button type="button" class={classe} onClick={() => setDemande(true)}>Se déconnecter</button>
      {demande && (
        <Dialogue
          titre="Se déconnecter du poste ?"
          confirmer="Se déconnecter"
          annuler="Rester connecté"
          danger
          occupe={occupe}
          surAnnuler={() => setDemande(false)}
          surConfirmer={() => {
            setOccupe(true);
            void deconnecter();
          }}
        >
          <p>Votre session et votre code PIN quittent ce poste. Il faudra vous reconnecter avec votre compte pour revenir au comptoir.</p>
          {!enLigne.value && <p class="alerte">{HORS_LIGNE_RECONNEXION}</p>}
        </Dialogue>
      )}
    </>
  );
}
