// The `synchro` tile's face: refused sales first, then waiting ones, then the network.

import { faceSynchro } from '../../../regles/accueil/accueil';
import { enLigne } from '../../racine/reseau';
import { enAttente, refusees } from '../../racine/synchro';

export function FaceSynchro() {
  return (
    <>
      <span class="tuile-detail">Synchro</span>
      <span class="tuile-grand-moyen">{faceSynchro(enLigne.value, enAttente.value.length, refusees.value.length)}</span>
    </>
  );
}
