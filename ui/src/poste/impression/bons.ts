// Preparation tickets as this station prints them, from the pass by hand or automatically on sending.

import { bonDePreparation, type DonneesBon } from '../../regles/impression/bons';
import type { Document } from '../../regles/impression/document';
import type { BonPasse } from '../donnees/passe';
import { miseEnPage } from '../racine/contexte';

export function donneesBon(bon: BonPasse, codeZone: string | null): DonneesBon {
  return {
    codeZone,
    tableLabel: bon.tableLabel,
    codeCommande: bon.orderCode,
    sequence: bon.sequence,
    course: bon.course,
    serveur: bon.waiterName,
    note: bon.note,
    creeLe: bon.createdAt,
    envoyeLe: bon.sentAt,
    articles: bon.items,
  };
}

/** The ticket laid out on this station's roll. */
export function documentBon(bon: BonPasse, codeZone: string | null): Document {
  return bonDePreparation(donneesBon(bon, codeZone), miseEnPage());
}
