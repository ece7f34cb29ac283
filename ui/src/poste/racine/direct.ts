// The service's realtime on the workspace the till is open on, feeding the workspace changes that
// every open window follows, and the open cash session of the context (the tiles' faces) kept
// current by them; both stop when the till leaves the workspace.

import { computed, effect } from '@preact/signals';
import { suivreChangements, suivreEspace } from '../donnees/changements';
import { relireSessionCaisse } from './contexte';
import { espaceCourant, etat } from './etat';

export function suivreEspaceEnDirect(): () => void {
  const ouvertSur = computed(() => (etat.value.nom === 'poste' ? espaceCourant.value : null));
  return effect(() => {
    const espace = ouvertSur.value;
    if (!espace) return undefined;
    const arreterDirect = suivreEspace(espace);
    const arreterSession = suivreChangements(['caisse'], () => void relireSessionCaisse());
    return () => {
      arreterDirect();
      arreterSession();
    };
  });
}
