// The `synchro` tile's face: refused sales first, then waiting ones, then the network.

import { faceSynchro } from '../../../regles/accueil/accueil';
import { enLigne } from '../../racine/reseau';
import { nombreEnAttente, nombreRefusees } from '../../racine/synchro';

export function FaceSynchro() {
  return (
    <>
      <span class="tuile-detail">Synchro</span>
      <span class="tuile-grand-moyen">{faceSynchro(enLigne.value, nombreEnAttente.value, nombreRefusees.value)}</span>
    </>
  );
}
