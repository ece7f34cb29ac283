// Cashing the sale: the checks, then the service (15 s at most) or the station's queue with a
// provisional number; then the display, the receipt and the drawer. A print or drawer failure
// never undoes a sale; a sale that could not be kept anywhere is said not to be cashed.

import { etatEncaissee } from '../../../regles/afficheur/afficheur';
import { lireMontant } from '../../../regles/commun/montants';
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
import { devise, session } from '../../racine/contexte';
import { espaceCourant } from '../../racine/etat';
import { enLigne } from '../../racine/reseau';
import {
  clientChoisi, clientDeLaVente, commerce, encaissementEnCours, erreurPanneau, lignes, moyen, noteVente, nomLibre, publierAfficheur, recuSaisi, reglagesCaisse, remiseSaisie, tarif, totaux, venteFinie, viderVente, type VenteFinie,
} from './modele';

/** The first check that refuses the sale, in the counter's order; null when it may be cashed. */
export function verifierVente(): string | null {
  const r = reglagesCaisse.value;
  const t = totaux.value;
  return (
    verifierPanier([...lignes.value]) ??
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
  publierAfficheur(etatEncaissee(commerce.value, devise.value, numero, vente.paymentMethod, donnees.total, vente.amountPaid));
  const fin: VenteFinie = {
    donnees,
    numero,
    saleId,
    moyen: vente.paymentMethod,
    monnaie: donnees.monnaie,
    sessionCode: session.value?.code ?? null,
    annulee: false,
  };
  venteFinie.value = fin;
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
        annoncer({ ton: 'info', titre: `Ticket ${r.receiptNumber} déjà enregistré`, detail: 'La vente était bien passée : aucun doublon n\'a été créé.' });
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

/** The automatic receipt and drawer after a sale. */
export async function apresVente(fin: VenteFinie): Promise<void> {
  await imprimerApresVente({ numero: fin.numero, moyen: fin.moyen, ticket: () => fin.donnees });
}

/** "Imprimer le ticket": a reprint, never with the drawer. */
export async function reimprimer(): Promise<void> {
  const fin = venteFinie.value;
  if (fin) await reimprimerTicket(fin.donnees);
}

/** "Annuler le ticket" with its reason; rejects with the service's message. */
export async function annulerTicket(motif: string): Promise<void> {
  const fin = venteFinie.value;
  if (!fin?.saleId) return;
  await annulerVente(fin.saleId, motif);
  if (venteFinie.value === fin) venteFinie.value = { ...fin, annulee: true };
  annoncer({ ton: 'succes', titre: `Ticket ${fin.numero} annulé`, detail: 'Le stock est remis en place.' });
}
