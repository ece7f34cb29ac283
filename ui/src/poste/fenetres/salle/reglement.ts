// Settling a bill, then the receipt and the drawer: the drawer alone opens at once; the recorded
// sale is read back to build the receipt, printed with the drawer when both apply. A print or
// drawer failure never undoes the settlement.

import { invoke, journaliser } from '../../../pont/pont';
import { decisionApresVente, detailEchecApresVente, titreEchecApresVente } from '../../../regles/impression/impression';
import { ticketDeCaisse, type DonneesTicket } from '../../../regles/impression/tickets';
import { donneesTicketEnregistre } from '../../../regles/vente/vente';
import type { MoyenPaiement } from '../../../regles/vente/catalogue';
import { annoncer } from '../../composants/avis';
import { messageDe } from '../../donnees/joignable';
import { lireVenteEnregistree, reglerAddition, type Reglement, type ResultatReglement } from '../../donnees/salle';
import { assurerReglagesImpression, imprimerDocument, ouvrirTiroir, thermiqueDisponible } from '../../impression/impression';
import { commerce, miseEnPage, reglagesCaisse } from './modele';

export interface IssueReglement {
  resultat: ResultatReglement;
  moyen: MoyenPaiement;
  ticket: DonneesTicket | null;
  /** Why the receipt could not be read back. */
  erreurTicket: string | null;
}

export const SANS_VENTE = "La vente n'a pas été rendue par le serveur.";

export function texteTicketIllisible(message: string): string {
  return `Le ticket n'a pas pu être relu (${message}). La vente est bien encaissée : il se retrouve au Journal de la caisse.`;
}

/** Settles, then the receipt and drawer step; rejects with the service's refusal. */
export async function reglerEtImprimer(orderId: string, r: Reglement): Promise<IssueReglement> {
  const resultat = await reglerAddition(orderId, r);
  return apresReglement(resultat, r.moyen);
}

export async function apresReglement(resultat: ResultatReglement, moyen: MoyenPaiement): Promise<IssueReglement> {
  const reglages = await assurerReglagesImpression();
  const { imprimer, tiroir } = decisionApresVente(thermiqueDisponible(), reglages, moyen);
  const echec = (e: unknown) => {
    journaliser.alerte(`ticket ${resultat.receiptNumber} (salle) : papier ou tiroir en échec`);
    annoncer({ ton: 'erreur', titre: titreEchecApresVente(imprimer), detail: detailEchecApresVente(messageDe(e)) });
  };
  if (tiroir && !imprimer) await ouvrirTiroir().catch(echec);
  let ticket: DonneesTicket | null = null;
  let erreurTicket: string | null = null;
  try {
    if (!resultat.saleId) throw new Error(SANS_VENTE);
    ticket = donneesTicketEnregistre(await lireVenteEnregistree(resultat.saleId), commerce.value, reglagesCaisse.value);
  } catch (e) {
    erreurTicket = messageDe(e);
  }
  if (!ticket) {
    if (imprimer && tiroir) await ouvrirTiroir().catch(echec);
  } else if (imprimer) {
    await invoke('imprimer', { document: ticketDeCaisse(ticket, miseEnPage(), tiroir) }).catch(echec);
  }
  return { resultat, moyen, ticket, erreurTicket };
}

/** "Imprimer le ticket" after a settlement: a reprint, never with the drawer. */
export async function reimprimerTicket(ticket: DonneesTicket): Promise<void> {
  try {
    const voie = await imprimerDocument(ticketDeCaisse(ticket, miseEnPage(), false), 'ticket');
    if (voie === 'direct') annoncer({ ton: 'succes', titre: 'Ticket envoyé à l\'imprimante' });
  } catch (e) {
    annoncer({ ton: 'erreur', titre: 'Ticket non imprimé', detail: messageDe(e) });
  }
}
