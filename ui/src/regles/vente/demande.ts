// Stock demand of the cart and the product tiles: how much of each product the cart takes (packaging
// content and option-linked products included) and what a tile shows from the remaining stock.

import type { ProduitCatalogue } from './catalogue';
import { arrondir2, formaterQuantite } from '../commun/montants';
import { effetStock, type OptionStock } from './effet-stock';
import { uniteAccordee, type LignePanier } from './panier';

/** Quantity of a line in base units. */
export function quantiteDeBase(ligne: Pick<LignePanier, 'quantity' | 'packagingId' | 'packagingContent'>): number {
  return ligne.packagingId && ligne.packagingContent !== undefined
    ? arrondir2(ligne.quantity * ligne.packagingContent)
    : ligne.quantity;
}

/** What one line takes of each product (its own base quantity, multiplied by a "multiply" option, and
 *  its option-linked products), each rounded to two decimals. */
export function demandeLigne(
  ligne: Pick<LignePanier, 'productId' | 'quantity' | 'packagingId' | 'packagingContent' | 'optionIds'>,
  produits: ReadonlyMap<string, ProduitCatalogue>,
): Map<string, number> {
  const groupes = produits.get(ligne.productId)?.optionGroups ?? [];
  const options: OptionStock[] = [];
  for (const id of ligne.optionIds ?? []) {
    for (const groupe of groupes) {
      const option = groupe.options.find((o) => o.id === id);
      if (!option) continue;
      options.push({ stockEffect: groupe.stockEffect, quantityFactor: option.quantityFactor, linkedProductId: option.linkedProductId });
      break;
    }
  }
  const effet = effetStock(ligne.productId, quantiteDeBase(ligne), options);
  for (const [id, q] of effet) effet.set(id, arrondir2(q));
  return effet;
}

/** Per product id, what the cart needs. */
export function demandeStock(
  lignes: readonly Pick<LignePanier, 'productId' | 'quantity' | 'packagingId' | 'packagingContent' | 'optionIds'>[],
  produits: ReadonlyMap<string, ProduitCatalogue>,
): Map<string, number> {
  const demande = new Map<string, number>();
  for (const ligne of lignes) {
    for (const [id, q] of demandeLigne(ligne, produits)) {
      if (q > 0) demande.set(id, arrondir2((demande.get(id) ?? 0) + q));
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

/** Whether one more on a line keeps within what its tile allows: the tile for a unit line, the
 *  packaging's button for a packaging line. A product no longer in the catalogue is not limited. */
export function plusPermis(
  ligne: Pick<LignePanier, 'packagingId'>,
  produit: ProduitCatalogue | undefined,
  demande: ReadonlyMap<string, number>,
): boolean {
  if (!produit) return true;
  const t = tuileProduit(produit, demande);
  return ligne.packagingId ? t.emballagesDesactives.get(ligne.packagingId) !== true : !t.desactivee;
}

/** The refusal of a typed quantity that the remaining stock cannot give; null when it can. */
export function refusQuantite(
  ligne: LignePanier,
  quantite: number,
  produit: ProduitCatalogue | undefined,
  demande: ReadonlyMap<string, number>,
): string | null {
  if (!produit || !produit.tracksStock || !Number.isFinite(produit.available)) return null;
  const parId = new Map([[produit.id, produit]]);
  const autres = arrondir2((demande.get(produit.id) ?? 0) - (demandeLigne(ligne, parId).get(produit.id) ?? 0));
  const besoin = arrondir2(autres + (demandeLigne({ ...ligne, quantity: quantite }, parId).get(produit.id) ?? 0));
  if (besoin <= produit.available) return null;
  const reste = Math.max(0, arrondir2(produit.available - autres));
  return `Stock insuffisant pour « ${produit.name} » : ${formaterQuantite(reste)} ${uniteAccordee(produit.unit, reste)} disponible(s).`;
}
