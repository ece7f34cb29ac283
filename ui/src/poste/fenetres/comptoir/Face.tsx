// The counter tile's face: tickets of the open cash session, and at 2x2 whether the till is open.

import { heureMinute } from '../../../regles/commun/dates';
import { fuseau, session } from '../../racine/contexte';

export function FaceComptoir({ taille }: { taille: '1x1' | '2x1' | '2x2' }) {
  const s = session.value;
  const n = s?.saleCount ?? 0;
  const tickets = s ? <span class="tuile-grand">{n} {n > 1 ? 'tickets' : 'ticket'}</span> : null;
  if (taille !== '2x2') return tickets;
  if (!s) {
    return (
      <>
        <span class="tuile-grand">Caisse fermée</span>
        <span class="tuile-detail">Touchez pour ouvrir la caisse</span>
      </>
    );
  }
  return (
    <>
      {tickets}
      <span class="tuile-detail">Ouvert</span>
      <span class="tuile-detail">Depuis {heureMinute(s.openedAt, fuseau.value)}</span>
    </>
  );
}
