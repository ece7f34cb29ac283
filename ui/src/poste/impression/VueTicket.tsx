// A ticket on screen, line for line as on paper.

import type { Document } from '../../regles/impression/document';
import { lignesAffichees } from './impression';
import './impression.css';

export function VueTicket({ document: doc, colonnes }: { document: Document; colonnes: number }) {
  return (
    <div class="ticket" style={{ '--colonnes': String(colonnes) }} aria-label="Ticket">
      {lignesAffichees(doc, colonnes).map((l, i) => (
        <div key={i} class={l.classes}>{l.texte === '' ? '\u00a0' : l.texte}</div>
      ))}
    </div>
  );
}
