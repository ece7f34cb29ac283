// The passing notices ("avis") of the till page: three at most, the oldest pushed out by a fourth;
// non-error notices close by themselves (4.5 s, 12 s with an action), error notices stay until closed.

import { signal } from '@preact/signals';
import { delaiFermeture, empilerAvis, fermerAvis, type AvisAffiche } from '../../regles/accueil/avis';
import type { Avis } from '../../regles/commun/resultat';

export interface AvisAvecAction extends Avis {
  action?: { libelle: string; faire(): void };
}

export const avisAffiches = signal<ReadonlyArray<AvisAffiche & { faire?: () => void }>>([]);
const suivant = { id: 0 };

export function fermer(id: number): void {
  avisAffiches.value = fermerAvis(avisAffiches.value, id);
}

export function annoncer(a: AvisAvecAction): void {
  const id = ++suivant.id;
  const affiche = { ton: a.ton, titre: a.titre, detail: a.detail, id, action: a.action?.libelle, faire: a.action?.faire };
  avisAffiches.value = empilerAvis(avisAffiches.value, affiche);
  const delai = delaiFermeture(affiche);
  if (delai !== null) setTimeout(() => fermer(id), delai);
}
