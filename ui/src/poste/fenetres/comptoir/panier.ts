// Taking the sale: articles into the cart (packaging, options, list price), the served-at-tables
// warning, the scanner's Enter, and the price list with its re-pricing notice.

import { ajouterAuPanier, avertissementSalle, changerQuantite, type Ajout } from '../../../regles/vente/panier';
import { libelleAvecOptions, prixAvecOptions, prixUnitaire, retarifer, verifierOptions } from '../../../regles/vente/prix';
import { demandeStock } from '../../../regles/vente/demande';
import { parCodeBarres } from '../../../regles/commun/recherche';
import type { Emballage, ListeTarif, ProduitCatalogue } from '../../../regles/vente/catalogue';
import { annoncer } from '../../composants/avis';
import {
  changerLignes, encaissementEnCours, erreurPanneau, lignes, produitOptions, produits, produitsParId, reserves, tarif, tarifChoisi,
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
  changerLignes(apres);
}

/** A tile or a packaging button: the options dialog first when the product has options. */
export function toucherProduit(produit: ProduitCatalogue, emballage: Emballage | null = null): void {
  if (encaissementEnCours.value) return;
  if (emballage) {
    ajouter({ produit, unitPrice: emballage.salePrice, emballage });
    return;
  }
  if (produit.optionGroups.length > 0) {
    produitOptions.value = produit;
    return;
  }
  ajouter({ produit, unitPrice: prixUnitaire(produit, tarif.value) });
}

/** The options dialog's "Ajouter": null when added, else the sentence that refuses. */
export function ajouterAvecOptions(produit: ProduitCatalogue, optionIds: readonly string[], note: string): string | null {
  const refus = verifierOptions(produit, optionIds);
  if (refus) return refus;
  const prix = prixAvecOptions(produit, optionIds, tarif.value);
  if (!prix.ok) return prix.message;
  ajouter({ produit, unitPrice: prix.valeur, optionIds, lineLabel: libelleAvecOptions(produit, optionIds), note });
  produitOptions.value = null;
  return null;
}

export function changerQuantiteLigne(index: number, delta: number): void {
  if (encaissementEnCours.value) return;
  changerLignes(changerQuantite(lignes.value, index, delta));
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
