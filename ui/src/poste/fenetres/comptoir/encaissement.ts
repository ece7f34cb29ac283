// Cashing the sale: the checks, then the service (15 s at most) or the station's queue with a
// provisional number; then the display, the receipt and the drawer. A print or drawer failure
// never undoes a sale; a sale that could not be kept anywhere is said not to be cashed.

import { etatEncaissee } from '../../../regles/afficheur/afficheur';
import { grouperSaisie, lireMontant } from '../../../regles/commun/montants';
import { verifierPaiement, verifierPanier, verifierRemise } from '../../../regles/vente/totaux';
import { construireVenteEnFile, donneesTicketVente, type VenteEnFile } from '../../../regles/vente/vente';
import { journaliser } from '../../../pont/pont';
import { annoncer } from '../../composants/avis';
import { ajouterALaFile } from '../../donnees/file';
import { messageDe, noter } from '../../donnees/joignable';
import { cleInstantane } from '../../donnees/portee';
import { annulerVente, enregistrerVente } from '../../donnees/ventes';
import { utilisateur } from '../../connexion/session';
import { apresVente as imprimerApresVente, reimprimerTicket } from '../../impression/apresVente';
import { numeroTicket } from '../../../regles/impression/tickets';
import { devise, session } from '../../racine/contexte';
import { espaceCourant } from '../../racine/etat';
import { enLigne } from '../../racine/reseau';
import {
  clientChoisi, clientDeLaVente, commerce, encaissementEnCours, resultatRetenu, erreurPanneau, lignes, moyen, noteVente, nomLibre, produitsParId, publierAfficheur, recuSaisi, reglagesCaisse, remiseSaisie, tarif, totaux, venteFinie, viderVente, type VenteFinie,
} from './modele';

/** A quick amount: it adds to what the field holds, as the notes handed over add up. */
export function ajouterBillet(montant: number): void {
  recuSaisi.value = grouperSaisie(String(lireMontant(recuSaisi.value) + montant));
}

/** The first check that refuses the sale, in the counter's order; null when it may be cashed. */
export function verifierVente(): string | null {
  const r = reglagesCaisse.value;
  const t = totaux.value;
  return (
    verifierPanier([...lignes.value], produitsParId.value) ??
    verifierRemise(lireMontant(remiseSaisie.value), t.sousTotal, r.maxDiscountPercent) ??
    verifierPaiement(moyen.value, clientChoisi.value, lireMontant(recuSaisi.value), t.total, r)
  );
}

function construireVente(): VenteEnFile {
  const espace = espaceCourant.value;
  return construireVenteEnFile({
    reference: crypto.randomUUID(),
    maintenant: new Date(),
    organizationId: espace?.kind === 'org' ? espace.organizationId : null,
    lignes: lignes.value,
    moyen: moyen.value,
    recu: lireMontant(recuSaisi.value),
    totaux: totaux.value,
    clientId: clientChoisi.value,
    nomLibre: nomLibre.value,
    note: noteVente.value,
    priceListId: tarif.value?.id ?? null,
  });
}

function finir(vente: VenteEnFile, numero: string, saleId: string | null, totalService: number | null, monnaieService: number | null): VenteFinie {
  const donnees = donneesTicketVente({
    commerce: commerce.value,
    reglages: reglagesCaisse.value,
    vente,
    numero,
    totalService,
    monnaieService,
    nomClient: clientDeLaVente.value?.name ?? null,
    nomTarif: tarif.value?.name ?? null,
  });
  const affiche = numeroTicket(numero, reglagesCaisse.value.ticketPrefix);
  publierAfficheur(etatEncaissee(commerce.value, devise.value, affiche, vente.paymentMethod, donnees.total, vente.amountPaid));
  const fin: VenteFinie = {
    donnees,
    numero,
    affiche,
    saleId,
    moyen: vente.paymentMethod,
    monnaie: donnees.monnaie,
    sessionCode: session.value?.code ?? null,
    annulee: false,
    motif: null,
    imprime: false,
  };
  venteFinie.value = fin;
  retenirResultat();
  viderVente();
  return fin;
}

/** Queues the sale; null when the station did not keep it (the panel then says so). */
async function mettreEnFile(vente: VenteEnFile): Promise<VenteFinie | null> {
  const espace = espaceCourant.value;
  const user = utilisateur.value;
  try {
    if (!espace || !user) throw new Error('aucun espace ouvert');
    await ajouterALaFile({ userId: user.id, espace: cleInstantane(espace) }, vente);
    // Where the offline checkout benchmark stops its clock.
    performance.mark('vente-gardee');
  } catch (e) {
    erreurPanneau.value = `La vente n'a pas pu être conservée sur ce poste (${messageDe(e)}). Elle n'est PAS encaissée : ne remettez pas de ticket.`;
    return null;
  }
  journaliser.alerte(`vente ${vente.reference} encaissée hors ligne (${vente.numeroProvisoire})`);
  const fin = finir(vente, vente.numeroProvisoire, null, null, null);
  annoncer({ ton: 'info', titre: 'Vente encaissée hors ligne', detail: 'Numéro provisoire : le numéro définitif arrivera au retour du réseau.' });
  return fin;
}

/** "Encaisser": the checks, then recording or queueing, then the receipt and the drawer. */
export async function encaisser(): Promise<void> {
  if (encaissementEnCours.value) return;
  encaissementEnCours.value = true;
  erreurPanneau.value = null;
  let fin: VenteFinie | null = null;
  try {
    const refus = verifierVente();
    if (refus) {
      erreurPanneau.value = refus;
      return;
    }
    const vente = construireVente();
    if (!enLigne.value) {
      fin = await mettreEnFile(vente);
      return;
    }
    const r = await enregistrerVente(vente);
    if (r.ok) {
      noter(true);
      fin = finir(vente, r.receiptNumber, r.saleId || null, r.total, r.changeDue);
      if (r.rejoue) {
        annoncer({ ton: 'info', titre: `Ticket ${fin.affiche} déjà enregistré`, detail: 'La vente était bien passée : aucun doublon n\'a été créé.' });
      }
      // The stock it took comes back with the workspace changes the open counter follows.
    } else if (r.issue === 'reseau') {
      noter(false);
      fin = await mettreEnFile(vente);
    } else {
      erreurPanneau.value = r.message;
    }
  } finally {
    encaissementEnCours.value = false;
    if (fin) void apresVente(fin);
  }
}

// A second touch on "Encaisser" lands on the result: what ends it waits this long.
export const RETENUE_RESULTAT_MS = 1000;
let retenue: ReturnType<typeof setTimeout> | undefined;
function retenirResultat(): void {
  clearTimeout(retenue);
  resultatRetenu.value = true;
  retenue = setTimeout(() => (resultatRetenu.value = false), RETENUE_RESULTAT_MS);
}

function marquerImprime(fin: VenteFinie): void {
  if (venteFinie.value?.numero === fin.numero) venteFinie.value = { ...venteFinie.value, imprime: true };
}

/** The automatic receipt and drawer after a sale. */
export async function apresVente(fin: VenteFinie): Promise<void> {
  const issue = await imprimerApresVente({ numero: fin.numero, moyen: fin.moyen, ticket: () => fin.donnees });
  if (issue.imprime) marquerImprime(fin);
}

/** The receipt as the counter shows or prints it now: cancelled with its reason once cancelled,
 *  a copy once a paper has gone out. */
export function donneesActuelles(fin: VenteFinie, pourImprimer: boolean) {
  return {
    ...fin.donnees,
    duplicata: pourImprimer && fin.imprime,
    annulation: fin.annulee ? { motif: fin.motif } : null,
  };
}

/** "Imprimer le ticket": a reprint, never with the drawer. */
export async function reimprimer(): Promise<void> {
  const fin = venteFinie.value;
  if (!fin) return;
  if (await reimprimerTicket(donneesActuelles(fin, true))) marquerImprime(fin);
}

/** "Annuler le ticket" with its reason; rejects with the service's message. */
export async function annulerTicket(motif: string): Promise<void> {
  const fin = venteFinie.value;
  if (!fin?.saleId) return;
  await annulerVente(fin.saleId, motif);
  const courante = venteFinie.value;
  if (courante?.numero === fin.numero) venteFinie.value = { ...courante, annulee: true, motif: motif.trim() || null };
  annoncer({ ton: 'succes', titre: `Ticket ${fin.affiche} annulé`, detail: 'Le stock est remis en place.' });
}
