// Printing from the till page: receipts sent to the thermal printer or, without one, through the
// browser's print dialog, and the drawer. A failure rejects with the station's sentence.

import { capacites, invoke } from '../../pont/pont';
import { imprimanteDisponible } from '../../regles/impression/impression';
import { assurerReglagesImpression, colonnesRouleau, reglagesImpression } from './reglages';
import type { Document } from '../../regles/impression/document';

export type GenreImpression = 'ticket' | 'note' | 'preparation';

export { assurerReglagesImpression, colonnesRouleau, oublierReglagesImpression, reglagesImpression } from './reglages';

export function thermiqueDisponible(): boolean {
  return imprimanteDisponible(capacites().imprimante, reglagesImpression.value);
}

/** Sends the document to the receipt printer; rejects with the station's sentence. */
export async function imprimerSurThermique(doc: Document): Promise<void> {
  await invoke('imprimer', { document: doc });
}

/** Prints on the thermal printer when there is one ("direct"), else through the print dialog. */
export async function imprimerDocument(doc: Document, genre: GenreImpression = 'ticket'): Promise<'direct' | 'dialogue'> {
  await assurerReglagesImpression();
  if (thermiqueDisponible()) {
    await imprimerSurThermique(doc);
    return 'direct';
  }
  imprimerParDialogue(doc, genre);
  return 'dialogue';
}

/** Sends a preparation ticket to its zone's printer; rejects with the station's sentence. */
export async function imprimerBonSurZone(doc: Document, zoneId: string): Promise<void> {
  await invoke('imprimer_bon', { document: doc as never, zoneId });
}

export async function ouvrirTiroir(): Promise<void> {
  await invoke('tiroir_ouvrir');
}

/** Lines of a document as a screen shows them: a separator is a row of dashes of the roll's width. */
export function lignesAffichees(doc: Document, colonnes: number): Array<{ texte: string; classes: string }> {
  return doc.blocs.map((b) => {
    if (b.type === 'separateur') return { texte: '-'.repeat(colonnes), classes: 'ticket-ligne' };
    if (b.type === 'saut') return { texte: '', classes: 'ticket-ligne' };
    const classes = ['ticket-ligne'];
    if (b.alignement) classes.push(`ticket-${b.alignement}`);
    if (b.gras) classes.push('ticket-gras');
    if (b.double) classes.push('ticket-double');
    return { texte: b.texte, classes: classes.join(' ') };
  });
}

/**
 * The browser's print dialog on a print-only copy of the ticket; the body names the kind printed
 * so that the print style sheet shows that copy alone.
 */
export function imprimerParDialogue(doc: Document, genre: GenreImpression): void {
  document.querySelector('.copie-impression')?.remove();
  const copie = document.createElement('div');
  copie.className = 'copie-impression ticket';
  const colonnes = colonnesRouleau.value;
  copie.style.setProperty('--colonnes', String(colonnes));
  for (const l of lignesAffichees(doc, colonnes)) {
    const ligne = document.createElement('div');
    ligne.className = l.classes;
    ligne.textContent = l.texte === '' ? '\u00a0' : l.texte;
    copie.append(ligne);
  }
  document.body.append(copie);
  document.body.dataset.impression = genre;
  const nettoyer = () => {
    copie.remove();
    delete document.body.dataset.impression;
  };
  window.addEventListener('afterprint', nettoyer, { once: true });
  try {
    window.print();
  } finally {
    // Some engines return from print() before "afterprint", others never send it.
    setTimeout(() => {
      window.removeEventListener('afterprint', nettoyer);
      nettoyer();
    }, 1000);
  }
}
