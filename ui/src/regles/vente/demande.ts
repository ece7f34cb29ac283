// Stock demand of the cart and the product tiles: how much of each product the cart takes (packaging
// content and option-linked products included) and what a tile shows from the remaining stock.

import type { ProduitCatalogue } from './catalogue';
import { arrondir2, formaterQuantite } from '../commun/montants';
import type { LignePanier } from './panier';

/** Quantity of a line in base units. */
export function quantiteDeBase(ligne: Pick<LignePanier, 'quantity' | 'packagingId' | 'packagingContent'>): number {
  return ligne.packagingId && ligne.packagingContent !== undefined
    ? arrondir2(ligne.quantity * ligne.packagingContent)
    : ligne.quantity;
}

/** Per product id, what the cart needs: each line's base quantity plus its option-linked products. */
export function demandeStock(
  lignes: readonly LignePanier[],
  produits: ReadonlyMap<string, ProduitCatalogue>,
): Map<string, number> {
  const demande = new Map<string, number>();
  const ajouter = (id: string, q: number) => demande.set(id, arrondir2((demande.get(id) ?? 0) + q));
  for (const ligne of lignes) {
    const base = quantiteDeBase(ligne);
    ajouter(ligne.productId, base);
    const groupes = produits.get(ligne.productId)?.optionGroups ?? [];
    for (const id of ligne.optionIds ?? []) {
      for (const groupe of groupes) {
        const option = groupe.options.find((o) => o.id === id);
        if (!option) continue;
        if (option.linkedProductId) {
          const facteur = groupe.stockEffect === 'add' ? option.quantityFactor : 1;
          const q = arrondir2(base * facteur);
          if (q > 0) ajouter(option.linkedProductId, q);
        }
        break;
      }
    }
  }
  return demande;
}

export interface TuileProduit {
  /** "Options", "Épuisé", "Reste {}", or null (unlimited). */
  statut: string | null;
  desactivee: boolean;
  /** Per packaging id: disabled when the remaining stock is below its content. */
  emballagesDesactives: Map<string, boolean>;
}

export function tuileProduit(produit: ProduitCatalogue, demande: ReadonlyMap<string, number>): TuileProduit {
  const limite = produit.tracksStock && Number.isFinite(produit.available);
  const reste = limite ? arrondir2(produit.available - (demande.get(produit.id) ?? 0)) : Infinity;
  const emballagesDesactives = new Map(produit.packagings.map((e) => [e.id, reste < e.contentQuantity] as const));
  const desactivee = reste <= 0;
  let statut: string | null = null;
  if (produit.optionGroups.length > 0) statut = 'Options';
  else if (limite) statut = desactivee ? 'Épuisé' : `Reste ${formaterQuantite(reste)}`;
  return { statut, desactivee, emballagesDesactives };
}
