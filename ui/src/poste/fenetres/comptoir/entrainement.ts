// The training sale of the cashier welcome (and of the first-opening wizard): the cart rules on up
// to 12 catalogue articles, a cash payment, and a receipt marked as training. Nothing is recorded
// or queued; the customer display follows the training cart.

import { signal } from '@preact/signals';
import { etatEncaissee, etatVente } from '../../../regles/afficheur/afficheur';
import type { Document } from '../../../regles/impression/document';
import { ticketEntrainement } from '../../../regles/impression/tickets';
import { arrondir2 } from '../../../regles/commun/montants';
import { articlesEntrainement, resultatEntrainement, type ArticleEntrainement } from '../../../regles/vente/entrainement';
import { ajouterAuPanier, changerQuantite, type LignePanier } from '../../../regles/vente/panier';
import type { ProduitCatalogue } from '../../../regles/vente/catalogue';
import { monnaie, totauxPanier } from '../../../regles/vente/totaux';
import { lireCatalogue } from '../../donnees/catalogue';
import { messageDe } from '../../donnees/joignable';
import { lireReglagesCaisse } from '../../donnees/reglagesCaisse';
import { assurerReglagesImpression, colonnesRouleau, imprimerSurThermique, thermiqueDisponible } from '../../impression/impression';
import { fuseau, nomDuCommerce } from '../../racine/contexte';
import type { Espace } from '../../racine/espace';
import { leverRepos } from '../../afficheur/envoi';
import { publierAfficheur } from './modele';

export type PhaseEntrainement = 'panier' | 'especes' | 'fini';

export const entrainementEnCours = signal(false);
export const articles = signal<readonly ArticleEntrainement[]>([]);
export const exemples = signal(false);
export const lignesEssai = signal<readonly LignePanier[]>([]);
export const phase = signal<PhaseEntrainement>('panier');
export const recuEssai = signal(0);
export const resultat = signal<string | null>(null);
/** The receipt shown on screen when no thermal printer took it. */
export const ticketAffiche = signal<{ document: Document; colonnes: number } | null>(null);

let commerce = 'Quillmark';
let entete = '';

const produitDe = (a: ArticleEntrainement): ProduitCatalogue => ({
  id: a.id, name: a.name, unit: '', unitPrice: a.unitPrice, available: Infinity, packagings: [], tracksStock: false, optionGroups: [],
});

export const totalEssai = () => totauxPanier(lignesEssai.value, 0).total;

function afficher(): void {
  publierAfficheur(etatVente(commerce, 'XAF', lignesEssai.value, totauxPanier(lignesEssai.value, 0)));
}

/** Prepares a training sale: the articles from the catalogue when it can be read, else the examples. */
export async function commencerEntrainement(espace: Espace | null): Promise<void> {
  entrainementEnCours.value = true;
  // The till is not open yet: the display follows the training cart all the same.
  leverRepos(true);
  commerce = espace?.kind === 'org' ? espace.nom : nomDuCommerce.value;
  let catalogue: ProduitCatalogue[] = [];
  if (espace) {
    const [produits, reglages] = await Promise.all([lireCatalogue(espace, null).catch(() => []), lireReglagesCaisse(espace)]);
    catalogue = produits;
    entete = reglages.reglages.receiptHeader;
  }
  const choix = articlesEntrainement(catalogue);
  articles.value = choix.articles;
  exemples.value = choix.exemples;
  recommencer();
}

export function recommencer(): void {
  lignesEssai.value = [];
  phase.value = 'panier';
  recuEssai.value = 0;
  resultat.value = null;
  ticketAffiche.value = null;
  afficher();
}

export function terminerEntrainement(): void {
  entrainementEnCours.value = false;
  leverRepos(false);
  publierAfficheur(null);
}

export function ajouterArticle(a: ArticleEntrainement): void {
  if (phase.value !== 'panier') recommencer();
  lignesEssai.value = ajouterAuPanier(lignesEssai.value, { produit: produitDe(a), unitPrice: a.unitPrice });
  afficher();
}

export function changerQuantiteEssai(index: number, delta: number): void {
  lignesEssai.value = changerQuantite(lignesEssai.value, index, delta);
  afficher();
}

/** The cash amount the customer gives: change, training receipt, drawer when set. */
export async function payerEssai(recu: number): Promise<void> {
  const total = totalEssai();
  recuEssai.value = recu;
  phase.value = 'fini';
  const rendu = monnaie(recu, total);
  publierAfficheur(etatEncaissee(commerce, 'XAF', 'ESSAI', 'cash', total, recu));
  const reglages = await assurerReglagesImpression();
  const colonnes = colonnesRouleau.value;
  const doc = ticketEntrainement(
    {
      commerce,
      receiptHeader: entete,
      venduLe: new Date().toISOString(),
      lignes: lignesEssai.value.map((l) => ({
        productName: l.productName, unit: l.unit, quantity: l.quantity, unitPrice: l.unitPrice, lineTotal: arrondir2(l.quantity * l.unitPrice),
      })),
      sousTotal: total,
      remise: 0,
      total,
      moyen: 'cash',
      montantPaye: recu,
      monnaie: rendu,
      client: null,
      note: null,
      tarif: null,
    },
    { colonnes, couper: reglages.couper, fuseau: fuseau.value },
    reglages.tiroirEspeces,
  );
  if (!thermiqueDisponible()) {
    ticketAffiche.value = { document: doc, colonnes };
    resultat.value = resultatEntrainement({ imprime: false, sansImprimante: true });
    return;
  }
  try {
    await imprimerSurThermique(doc);
    resultat.value = resultatEntrainement({ imprime: true, tiroir: reglages.tiroirEspeces });
  } catch (e) {
    resultat.value = resultatEntrainement({ imprime: false, erreur: messageDe(e) });
  }
}

/** "Encaisser" in the training sale: on to the cash received. */
export function encaisserEssai(): void {
  phase.value = 'especes';
}
