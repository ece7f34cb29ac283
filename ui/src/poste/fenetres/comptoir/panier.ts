// Taking the sale: articles into the cart (packaging, options, list price), the served-at-tables
// warning, the scanner's Enter, and the price list with its re-pricing notice.

import { ajouterAuPanier, avertissementSalle, changerQuantite, prendreArticle, type Ajout, type LignePanier } from '../../../regles/vente/panier';
import { retarifer } from '../../../regles/vente/prix';
import { demandeStock, plusPermis, refusQuantite } from '../../../regles/vente/demande';
import { parCodeBarres } from '../../../regles/commun/recherche';
import type { Emballage, ListeTarif, ProduitCatalogue } from '../../../regles/vente/catalogue';
import { annoncer } from '../../composants/avis';
import {
  changerLignes, demande, encaissementEnCours, erreurPanneau, lignes, produitOptions, produits, produitsParId, reserves, tarif, tarifChoisi,
  venteFinie,
} from './modele';

function ajouter(a: Ajout): void {
  if (encaissementEnCours.value) return;
  venteFinie.value = null;
  erreurPanneau.value = null;
  const apres = ajouterAuPanier(lignes.value, a);
  const besoin = demandeStock(apres, produitsParId.value).get(a.produit.id) ?? 0;
  const avis = avertissementSalle(a.produit, reserves.value.get(a.produit.id) ?? 0, besoin);
  if (avis) annoncer(avis);
  changerLignes(apres, apres.findIndex((l, j) => l !== lignes.value[j]));
}

const prise = prendreArticle({ liste: () => tarif.value, ajouter, demanderOptions: (p) => (produitOptions.value = p) });

/** A tile or a packaging button: the options dialog first when the product has options. */
export function toucherProduit(produit: ProduitCatalogue, emballage: Emballage | null = null): void {
  if (encaissementEnCours.value) return;
  if (emballage) {
    ajouter({ produit, unitPrice: emballage.salePrice, emballage });
    return;
  }
  prise.toucher(produit);
}

/** The options dialog's "Ajouter": null when added, else the sentence that refuses. */
export const ajouterAvecOptions = prise.avecOptions;

/** "+" is offered while the tile (or the packaging's button) would still take a touch. */
export function plusPossible(ligne: LignePanier): boolean {
  return plusPermis(ligne, produitsParId.value.get(ligne.productId), demande.value);
}

export function changerQuantiteLigne(index: number, delta: number): void {
  if (encaissementEnCours.value) return;
  const ligne = lignes.value[index];
  if (!ligne || (delta > 0 && !plusPossible(ligne))) return;
  changerLignes(changerQuantite(lignes.value, index, delta), ligne.quantity + delta > 0 ? index : null);
}

/** A quantity typed on the keypad: null when set (0 removes the line), else the refusal. */
export function fixerQuantiteLigne(index: number, quantite: number): string | null {
  const ligne = lignes.value[index];
  if (encaissementEnCours.value || !ligne) return null;
  if (!(quantite >= 0) || !Number.isFinite(quantite)) return 'Les quantités doivent être strictement positives.';
  if (quantite === 0) {
    retirerLigne(index);
    return null;
  }
  const refus = refusQuantite(ligne, quantite, produitsParId.value.get(ligne.productId), demande.value);
  if (refus) return refus;
  changerLignes(lignes.value.map((l, j) => (j === index ? { ...l, quantity: quantite } : l)), index);
  return null;
}

/** The line's remove control: the whole line at once. */
export function retirerLigne(index: number): void {
  if (encaissementEnCours.value) return;
  changerLignes(lignes.value.filter((_, j) => j !== index));
}

/** Enter in the search field: the product or packaging whose barcode is the text; false without one. */
export function validerCode(texte: string): boolean {
  const trouve = parCodeBarres<ProduitCatalogue, Emballage>(produits.value, texte);
  if (!trouve) return false;
  toucherProduit(trouve.produit, trouve.emballage);
  return true;
}

export function choisirTarif(liste: ListeTarif | null): void {
  if (encaissementEnCours.value || liste?.id === tarif.value?.id) return;
  const r = retarifer(lignes.value, produitsParId.value, tarif.value, liste);
  tarif.value = liste;
  tarifChoisi.value = true;
  if (r.lignes.some((l, i) => l !== lignes.value[i])) changerLignes(r.lignes);
  if (r.avis) annoncer(r.avis);
}
