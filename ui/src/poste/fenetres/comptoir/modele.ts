// The counter's state: what was loaded (catalogue, till settings, price lists, clients, quantities
// served at tables), the sale being taken (cart, list, payment, client) and the last sale cashed.
// The customer display is handed the cart on every change and the cashed sale at checkout.

import { batch, computed, effect, signal } from '@preact/signals';
import { etatVente, type EtatAfficheur } from '../../../regles/afficheur/afficheur';
import { montrerSurAfficheur } from '../../afficheur/envoi';
import { REGLAGES_CAISSE_DEFAUT, type ListeTarif, type MoyenPaiement, type ProduitCatalogue, type ReglagesCaisse } from '../../../regles/vente/catalogue';
import { demandeStock } from '../../../regles/vente/demande';
import type { LignePanier } from '../../../regles/vente/panier';
import { moyenParDefaut, totauxPanier, verifierRemise } from '../../../regles/vente/totaux';
import { arrondir2, lireMontant } from '../../../regles/commun/montants';
import { enAttente, refusees } from '../../racine/synchro';
import type { DonneesTicket } from '../../../regles/impression/tickets';
import type { ClientVente } from '../../donnees/clients';
import { devise } from '../../racine/contexte';

export type Chargement = { phase: 'chargement' } | { phase: 'pret' } | { phase: 'erreur'; message: string };

export const chargement = signal<Chargement>({ phase: 'chargement' });
export const produits = signal<readonly ProduitCatalogue[]>([]);
export const produitsParId = computed(() => new Map(produits.value.map((p) => [p.id, p] as const)));
export const reglagesCaisse = signal<ReglagesCaisse>(REGLAGES_CAISSE_DEFAUT);
export const tarifs = signal<readonly ListeTarif[]>([]);
export const fuseauTarifs = signal<string | null>(null);
export const clients = signal<readonly ClientVente[]>([]);
export const reserves = signal<ReadonlyMap<string, number>>(new Map());
export const commerce = signal('Quillmark');
/** Time of the snapshot the counter runs from, or null when it runs from the service. */
export const instantaneDu = signal<string | null>(null);

export const lignes = signal<readonly LignePanier[]>([]);
export const tarif = signal<ListeTarif | null>(null);
/** The cashier chose the list for the sale under way: a reload keeps it, even before the first line. */
export const tarifChoisi = signal(false);
export const recherche = signal('');
export const moyen = signal<MoyenPaiement>('cash');
export const recuSaisi = signal('');
export const remiseSaisie = signal('');
export const clientChoisi = signal<string | null>(null);
export const nomLibre = signal('');
export const noteVente = signal('');
/** From the first touch on "Encaisser" until the sale is recorded, queued or refused. */
export const encaissementEnCours = signal(false);
export const erreurPanneau = signal<string | null>(null);
/** The product whose options dialog is open. */
export const produitOptions = signal<ProduitCatalogue | null>(null);

export interface VenteFinie {
  donnees: DonneesTicket;
  numero: string;
  /** The number as the receipt prints it (with the till's prefix). */
  affiche: string;
  /** Null for a sale kept in the station's queue. */
  saleId: string | null;
  moyen: MoyenPaiement;
  monnaie: number;
  sessionCode: string | null;
  annulee: boolean;
  /** The reason given when it was cancelled here. */
  motif: string | null;
  /** A paper has gone out: the next one is a copy. */
  imprime: boolean;
}
export const venteFinie = signal<VenteFinie | null>(null);
/** Just after a sale: what would end its result does not take a touch yet. */
export const resultatRetenu = signal(false);

/** The discount as typed; the totals and the display take it only when the till would accept it. */
export const refusRemise = computed(() => {
  if (remiseSaisie.value.trim() === '') return null;
  const st = totauxPanier(lignes.value, 0).sousTotal;
  return verifierRemise(lireMontant(remiseSaisie.value), st, reglagesCaisse.value.maxDiscountPercent);
});
export const totaux = computed(() => totauxPanier(lignes.value, refusRemise.value ? 0 : remiseSaisie.value));
/** What the sales kept in the queue took: the stock read before them does not know it yet. */
export const demandeEnFile = computed(() =>
  demandeStock([...enAttente.value, ...refusees.value].flatMap((v) => v.lignes), produitsParId.value),
);
/** The cart's demand plus the queued sales': what the tiles and "+" count against the stock. */
export const demande = computed(() => {
  const d = demandeStock(lignes.value, produitsParId.value);
  for (const [id, q] of demandeEnFile.value) d.set(id, arrondir2((d.get(id) ?? 0) + q));
  return d;
});
export const clientDeLaVente = computed(() => clients.value.find((c) => c.id === clientChoisi.value) ?? null);

/** What the customer display shows for the counter (or the training sale); null: nothing of ours. */
export const etatAfficheurComptoir = signal<EtatAfficheur | null>(null);

/** Hands a state to the customer display. */
export function publierAfficheur(etat: EtatAfficheur | null): void {
  etatAfficheurComptoir.value = etat;
  montrerSurAfficheur(etat);
}

export function afficherPanier(): void {
  publierAfficheur(etatVente(commerce.value, devise.value, lignes.value, totaux.value));
}

/** The line last added or changed, which the cart keeps in view. */
export const ligneTouchee = signal<{ index: number; fois: number } | null>(null);

export function changerLignes(nouvelles: readonly LignePanier[], touchee: number | null = null): void {
  batch(() => {
    // An emptied cart starts a new sale: what was set for the previous customer goes with it.
    if (nouvelles.length === 0 && lignes.value.length > 0) oublierPaiement();
    lignes.value = nouvelles;
    if (touchee !== null) ligneTouchee.value = { index: touchee, fois: (ligneTouchee.peek()?.fois ?? 0) + 1 };
  });
  afficherPanier();
}

function oublierPaiement(): void {
  recuSaisi.value = '';
  remiseSaisie.value = '';
  clientChoisi.value = null;
  nomLibre.value = '';
  noteVente.value = '';
}

// A refusal shown in the panel goes as soon as what it is about changes.
effect(() => {
  void [lignes.value, remiseSaisie.value, moyen.value, clientChoisi.value, recuSaisi.value];
  if (erreurPanneau.peek() !== null) erreurPanneau.value = null;
});

export function changerRemise(texte: string): void {
  remiseSaisie.value = texte;
  afficherPanier();
}

/** The window closes: its sale goes with it, and the next opening loads again. */
export function quitterComptoir(): void {
  viderVente();
  tarif.value = null;
  recherche.value = '';
  venteFinie.value = null;
  erreurPanneau.value = null;
  produitOptions.value = null;
  chargement.value = { phase: 'chargement' };
  publierAfficheur(null);
}

/** Back to an empty sale: cart, method, received amount, discount, client, name and note. */
export function viderVente(): void {
  batch(() => {
    lignes.value = [];
    tarifChoisi.value = false;
    moyen.value = moyenParDefaut(reglagesCaisse.value.paymentMethods) ?? 'cash';
    oublierPaiement();
  });
}

export function fermerOptions(): void {
  produitOptions.value = null;
}

export function choisirClient(id: string | null): void {
  clientChoisi.value = id;
}

export function chercher(texte: string): void {
  recherche.value = texte;
}

export function saisirNomLibre(texte: string): void {
  nomLibre.value = texte;
}

export function saisirNoteVente(texte: string): void {
  noteVente.value = texte;
}

export function choisirMoyen(m: MoyenPaiement): void {
  moyen.value = m;
}

export function saisirRecu(texte: string): void {
  recuSaisi.value = texte;
}

/** "Nouvelle vente": the finished sale's screen goes. */
export function nouvelleVente(): void {
  venteFinie.value = null;
}
