// Stock demand of the cart and the product tiles: how much of each product the cart takes (packaging
// content and option-linked products included) and what a tile shows from the remaining stock.

import type { ProduitCatalogue } from './catalogue';
import { arrondir2, formaterQuantite } from '../commun/montants';
import { uniteAccordee, type LignePanier } from './panier';

/** Quantity of a line in base units. */
export function quantiteDeBase(ligne: Pick<LignePanier, 'quantity' | 'packagingId' | 'packagingContent'>): number {
  return ligne.packagingId && ligne.packagingContent !== undefined
    ? arrondir2(ligne.quantity * ligne.packagingContent)
    : ligne.quantity;
}

/** Per product id, what the cart needs: each line's base quantity plus its option-linked products. */
export function demandeStock(
  lignes: readonly Pick<LignePanier, 'productId' | 'quantity' | 'packagingId' | 'packagingContent' | 'optionIds'>[],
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
  const autres = arrondir2((demande.get(produit.id) ?? 0) - quantiteDeBase(ligne));
  const besoin = arrondir2(autres + quantiteDeBase({ ...ligne, quantity: quantite }));
  if (besoin <= produit.available) return null;
  const reste = Math.max(0, arrondir2(produit.available - autres));
  return `Stock insuffisant pour « ${produit.name} » : ${formaterQuantite(reste)} ${uniteAccordee(produit.unit, reste)} disponible(s).`;
}
