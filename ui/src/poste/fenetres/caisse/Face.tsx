// The `caisse` tile's face: whether the session is open and since when (not at 1x1), and its float.
// At 1x1 the home itself shortens the label to "Clôture".

import { heureMinute } from '../../../regles/commun/dates';
import { fuseau, montant, session } from '../../racine/contexte';

export function FaceCaisse({ taille }: { taille: '1x1' | '2x1' | '2x2' }) {
  const s = session.value;
  if (!s) return <span class="tuile-detail">Aucune caisse ouverte</span>;
  return (
    <>
      {taille !== '1x1' && <span class="tuile-detail">Ouverte · {heureMinute(s.openedAt, fuseau.value)}</span>}
      <span class="tuile-detail">
        Fond de caisse <strong class="montant">{montant(s.openingFloat)}</strong>
      </span>
    </>
  );
}
