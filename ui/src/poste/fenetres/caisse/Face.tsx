// The `caisse` tile's face: whether the session is open and since when, and its float.

import { heureMinute } from '../../../regles/commun/dates';
import { formaterMontant } from '../../../regles/commun/montants';
import { reglagesEspace } from '../../racine/contexte';
import { devise, session } from './modele';

export function FaceCaisse({ taille }: { taille: '1x1' | '2x1' | '2x2' }) {
  const s = session.value;
  return (
    <>
      {taille === '1x1' && <span class="tuile-detail">Clôture</span>}
      {s && taille !== '1x1' && <span class="tuile-detail">Ouverte · {heureMinute(s.openedAt, reglagesEspace.value.timezone)}</span>}
      {s ? (
        <>
          <span class="tuile-detail">Fond de caisse</span>
          <span class="tuile-grand-moyen montant">{formaterMontant(s.openingFloat, devise.value)}</span>
        </>
      ) : (
        <span class="tuile-detail">Aucune caisse ouverte</span>
      )}
    </>
  );
}
