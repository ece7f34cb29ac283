// Settling a bill, then the after-sale step: the recorded sale is read back from the service to
// build the receipt. A print or drawer failure never undoes the settlement.

import type { DonneesTicket } from '../../../regles/impression/tickets';
import { donneesTicketEnregistre } from '../../../regles/vente/vente';
import type { MoyenPaiement } from '../../../regles/vente/catalogue';
import { lireVenteEnregistree, reglerAddition, type Reglement, type ResultatReglement } from '../../donnees/salle';
import { apresVente } from '../../impression/apresVente';
import { commerce, reglagesCaisse } from './modele';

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
  const { ticket, erreurTicket } = await apresVente({
    numero: resultat.receiptNumber,
    moyen,
    origine: 'salle',
    ticket: async () => {
      if (!resultat.saleId) throw new Error(SANS_VENTE);
      return donneesTicketEnregistre(await lireVenteEnregistree(resultat.saleId), commerce.value, reglagesCaisse.value);
    },
  });
  return { resultat, moyen, ticket, erreurTicket };
}
