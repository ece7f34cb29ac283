// The counter's state: what was loaded (catalogue, till settings, price lists, clients, quantities
// served at tables), the sale being taken (cart, list, payment, client) and the last sale cashed.
// The customer display is handed the cart on every change and the cashed sale at checkout.

import { computed, signal } from '@preact/signals';
import { etatVente, type EtatAfficheur } from '../../../regles/afficheur/afficheur';
import { montrerSurAfficheur } from '../../afficheur/envoi';
import { REGLAGES_CAISSE_DEFAUT, type ListeTarif, type MoyenPaiement, type ProduitCatalogue, type ReglagesCaisse } from '../../../regles/vente/catalogue';
import { demandeStock } from '../../../regles/vente/demande';
import type { LignePanier } from '../../../regles/vente/panier';
import { moyenParDefaut, totauxPanier } from '../../../regles/vente/totaux';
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
  /** Null for a sale kept in the station's queue. */
  saleId: string | null;
  moyen: MoyenPaiement;
  monnaie: number;
  sessionCode: string | null;
  annulee: boolean;
}
export const venteFinie = signal<VenteFinie | null>(null);

export const totaux = computed(() => totauxPanier(lignes.value, remiseSaisie.value));
export const demande = computed(() => demandeStock(lignes.value, produitsParId.value));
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

export function changerLignes(nouvelles: readonly LignePanier[]): void {
  lignes.value = nouvelles;
  afficherPanier();
}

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
  lignes.value = [];
  tarifChoisi.value = false;
  moyen.value = moyenParDefaut(reglagesCaisse.value.paymentMethods) ?? 'cash';
  recuSaisi.value = '';
  remiseSaisie.value = '';
  clientChoisi.value = null;
  nomLibre.value = '';
  noteVente.value = '';
}
