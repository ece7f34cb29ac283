// Settling a bill ("Encaisser l'addition"): the whole bill or chosen lines and quantities, the
// payment, the checks, the settlement, then the after-sale step, the recorded sale read back from
// the service to build the receipt. A print or drawer failure never undoes the settlement. The
// reference drawn when the dialog opens is the settlement's idempotency key, renewed after each
// success.

import { computed, signal } from '@preact/signals';
import { lireMontant } from '../../../regles/commun/montants';
import type { DonneesTicket } from '../../../regles/impression/tickets';
import { montantPayeReglement, montantReglement, verifierRecuReglement, verifierReglement, type ChoixReglement } from '../../../regles/salle/salle';
import { donneesTicketEnregistre } from '../../../regles/vente/vente';
import type { MoyenPaiement } from '../../../regles/vente/catalogue';
import { messageDe } from '../../donnees/joignable';
import { lireVenteEnregistree, reglerAddition, type Reglement, type ResultatReglement } from '../../donnees/salle';
import { apresVente } from '../../impression/apresVente';
import { chargerAddition, montrerPlan } from './actions';
import { commerce, detail, dialogue, reglagesCaisse } from './modele';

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

export const referenceReglement = signal('');
export const modeReglement = signal<'tout' | 'lignes'>('tout');
/** Quantity to settle by line id, in "Choisir les articles". */
export const lignesChoisies = signal<ReadonlyMap<string, number>>(new Map());
export const moyenReglement = signal<MoyenPaiement>('cash');
export const recuReglement = signal('');
export const clientReglement = signal('');
export const erreurReglement = signal<string | null>(null);
export const reglementEnCours = signal(false);
/** The settlement done, shown until "Fermer". */
export const issueReglement = signal<IssueReglement | null>(null);

export const choixReglement = computed<'tout' | ChoixReglement[]>(() =>
  modeReglement.value === 'tout' ? 'tout' : [...lignesChoisies.value].map(([ligneId, quantite]) => ({ ligneId, quantite })),
);
export const montantARegler = computed(() => montantReglement(choixReglement.value, detail.value?.lines ?? []));
export const recuNombre = computed(() => (recuReglement.value.trim() === '' ? null : lireMontant(recuReglement.value)));
export const clientRequis = computed(() => moyenReglement.value === 'credit' && reglagesCaisse.value.requireClientForCredit);
/** What keeps "Encaisser" off, said under the form; null when it may be touched. */
export const blocageReglement = computed(
  () =>
    (moyenReglement.value === 'cash' ? verifierRecuReglement(recuNombre.value, montantARegler.value) : null) ??
    (clientRequis.value && !clientReglement.value ? 'Une vente à crédit demande un client.' : null),
);

/** "Encaisser l'addition": the dialog opens on the whole bill, the first payment method, its client. */
export function demanderReglement(): void {
  referenceReglement.value = crypto.randomUUID();
  modeReglement.value = 'tout';
  lignesChoisies.value = new Map();
  moyenReglement.value = reglagesCaisse.value.paymentMethods[0] ?? 'cash';
  recuReglement.value = '';
  clientReglement.value = detail.value?.order.clientId ?? '';
  erreurReglement.value = null;
  reglementEnCours.value = false;
  issueReglement.value = null;
  dialogue.value = { nom: 'reglement' };
}

/** Ticks a line (its whole quantity), changes its quantity, or unticks it (null). */
export function choisirLigne(ligneId: string, quantite: number | null): void {
  const m = new Map(lignesChoisies.value);
  if (quantite === null) m.delete(ligneId);
  else m.set(ligneId, quantite);
  lignesChoisies.value = m;
}

/** "Encaisser": the checks, the settlement, the receipt; a refusal stays in the dialog. */
export async function encaisserAddition(): Promise<void> {
  const d = detail.value;
  if (!d || reglementEnCours.value) return;
  const choix = choixReglement.value;
  const refus = verifierReglement(choix, d.lines);
  if (refus) {
    erreurReglement.value = refus;
    return;
  }
  reglementEnCours.value = true;
  erreurReglement.value = null;
  try {
    const fin = await reglerEtImprimer(d.order.id, {
      lignes: choix === 'tout' ? null : choix,
      moyen: moyenReglement.value,
      montantPaye: montantPayeReglement(moyenReglement.value, recuNombre.value ?? 0, montantARegler.value),
      clientId: clientReglement.value || null,
      reference: referenceReglement.value,
    });
    referenceReglement.value = crypto.randomUUID();
    issueReglement.value = fin;
  } catch (e) {
    erreurReglement.value = messageDe(e);
  } finally {
    reglementEnCours.value = false;
  }
}

/** "Fermer" after the settlement: back to the plan when the bill is settled, else the bill again. */
export function finirReglement(): void {
  const issue = issueReglement.value;
  dialogue.value = null;
  issueReglement.value = null;
  if (issue && issue.resultat.orderStatus !== 'ouverte') montrerPlan();
  else void chargerAddition();
}

export function choisirModeReglement(m: 'tout' | 'lignes'): void {
  modeReglement.value = m;
}

export function choisirMoyenReglement(m: MoyenPaiement): void {
  moyenReglement.value = m;
}

export function saisirRecuReglement(texte: string): void {
  recuReglement.value = texte;
}

export function choisirClientReglement(id: string): void {
  clientReglement.value = id;
}
