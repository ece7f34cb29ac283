// What follows every sale, at the counter or a table: the receipt and the drawer as this station's
// settings decide. A drawer alone opens at once, before the ticket's data is read (a table reads its
// sale back from the service); when that data cannot be had, the drawer that was to open with the
// receipt opens alone. A print or drawer failure is announced and never undoes the sale.

import { journaliser } from '../../pont/pont';
import { decisionApresVente, detailEchecApresVente, titreEchecApresVente } from '../../regles/impression/impression';
import { ticketDeCaisse, type DonneesTicket } from '../../regles/impression/tickets';
import type { MoyenPaiement } from '../../regles/vente/catalogue';
import { annoncer } from '../composants/avis';
import { messageDe } from '../donnees/joignable';
import { miseEnPage } from '../racine/contexte';
import { assurerReglagesImpression, imprimerDocument, imprimerSurThermique, ouvrirTiroir, thermiqueDisponible } from './impression';

export interface VenteAImprimer {
  numero: string;
  moyen: MoyenPaiement;
  /** Where the sale was taken, for the station's log ("salle"); the counter names none. */
  origine?: string;
  /** The receipt's data, known at once or read back; a rejection is kept as `erreurTicket`. */
  ticket: () => DonneesTicket | Promise<DonneesTicket>;
}

export interface IssueApresVente {
  ticket: DonneesTicket | null;
  erreurTicket: string | null;
  /** The receipt went out on paper. */
  imprime: boolean;
}

export async function apresVente(v: VenteAImprimer): Promise<IssueApresVente> {
  const reglages = await assurerReglagesImpression();
  const { imprimer, tiroir } = decisionApresVente(thermiqueDisponible(), reglages, v.moyen);
  const echec = (e: unknown) => {
    journaliser.alerte(`ticket ${v.numero}${v.origine ? ` (${v.origine})` : ''} : papier ou tiroir en échec`);
    annoncer({ ton: 'erreur', titre: titreEchecApresVente(imprimer), detail: detailEchecApresVente(messageDe(e)) });
  };
  if (tiroir && !imprimer) await ouvrirTiroir().catch(echec);
  let ticket: DonneesTicket | null = null;
  let erreurTicket: string | null = null;
  let imprime = false;
  try {
    ticket = await v.ticket();
  } catch (e) {
    erreurTicket = messageDe(e);
  }
  if (!ticket) {
    if (imprimer && tiroir) await ouvrirTiroir().catch(echec);
  } else if (imprimer) {
    imprime = await imprimerSurThermique(ticketDeCaisse(ticket, miseEnPage(), tiroir)).then(() => true, (e) => (echec(e), false));
  }
  return { ticket, erreurTicket, imprime };
}

/** "Imprimer le ticket" after a sale: a reprint, never with the drawer; true when it went out. */
export async function reimprimerTicket(ticket: DonneesTicket): Promise<boolean> {
  try {
    // The layout needs the roll's width: read before the ticket is laid out.
    await assurerReglagesImpression();
    const voie = await imprimerDocument(ticketDeCaisse(ticket, miseEnPage(), false), 'ticket');
    if (voie === 'direct') annoncer({ ton: 'succes', titre: 'Ticket envoyé à l\'imprimante' });
    return true;
  } catch (e) {
    annoncer({ ton: 'erreur', titre: 'Ticket non imprimé', detail: messageDe(e) });
    return false;
  }
}
