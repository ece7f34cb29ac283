// The service's realtime on the workspace the till is open on, feeding the workspace changes that
// every open window follows; it stops when the till leaves the workspace.

import { computed, effect } from '@preact/signals';
import { suivreEspace } from '../donnees/changements';
import { espaceCourant, etat } from './etat';

export function suivreEspaceEnDirect(): () => void {
  const ouvertSur = computed(() => (etat.value.nom === 'poste' ? espaceCourant.value : null));
  return effect(() => {
    const espace = ouvertSur.value;
    return espace ? suivreEspace(espace) : undefined;
  });
}
