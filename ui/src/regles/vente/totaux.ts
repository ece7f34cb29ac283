// What the sale costs: subtotal, discount within its ceiling, total, change, and the checks made
// before a sale is cashed, in the order the counter makes them (cart, discount, payment).

import type { MoyenPaiement, ProduitCatalogue, ReglagesCaisse, Role } from './catalogue';
import { arrondir2, formaterMontant, formaterQuantite, lireMontant, type Devise } from '../commun/montants';
import { demandeLigne, quantiteDeBase } from './demande';
import { uniteAccordee, type LignePanier } from './panier';

export interface Totaux {
  sousTotal: number;
  remise: number;
  total: number;
}

export function sousTotal(lignes: readonly Pick<LignePanier, 'quantity' | 'unitPrice'>[]): number {
  return arrondir2(lignes.reduce((s, l) => s + l.quantity * l.unitPrice, 0));
}

/** Subtotal, the typed discount brought within 0 and the subtotal, and the total. */
export function totauxPanier(
  lignes: readonly Pick<LignePanier, 'quantity' | 'unitPrice'>[],
  remiseSaisie: string | number | null | undefined,
): Totaux {
  const st = sousTotal(lignes);
  const remise = arrondir2(Math.min(Math.max(lireMontant(remiseSaisie), 0), Math.max(st, 0)));
  return { sousTotal: st, remise, total: arrondir2(st - remise) };
}

/** Change = max(received − total, 0). */
export function monnaie(recu: number, total: number): number {
  return arrondir2(Math.max(recu - total, 0));
}

/** The discount ceiling: a share of the subtotal, or the whole subtotal when no percentage is set. */
export function plafondRemise(sousTotalVente: number, maxDiscountPercent: number): number {
  return maxDiscountPercent > 0 ? arrondir2((sousTotalVente * maxDiscountPercent) / 100) : arrondir2(sousTotalVente);
}

/** Everyone but cashiers may discount; cashiers when the till allows it. */
export function remiseOfferte(role: Role | null, reglages: Pick<ReglagesCaisse, 'cashierCanDiscount'>): boolean {
  return role !== 'cashier' || reglages.cashierCanDiscount;
}

/** Placeholder of the "Remise" field. */
export function indicationRemise(sousTotalVente: number, maxDiscountPercent: number, devise: Devise): string {
  return maxDiscountPercent > 0
    ? `${formaterMontant(plafondRemise(sousTotalVente, maxDiscountPercent), devise)} au plus`
    : '0';
}

/** Cart checks before cashing; null when the cart may be cashed. With the catalogue, a line's own
 *  product counts as its stock effect says (a double dose takes two). */
export function verifierPanier(lignes: readonly LignePanier[], produits?: ReadonlyMap<string, ProduitCatalogue>): string | null {
  if (lignes.length === 0) return 'Le panier est vide.';
  if (lignes.some((l) => !l.productId)) return 'Sélectionnez un produit pour chaque ligne.';
  if (lignes.some((l) => !(l.quantity > 0))) return 'Les quantités doivent être strictement positives.';
  if (lignes.some((l) => !(l.unitPrice >= 0))) return 'Le prix ne peut pas être négatif.';
  const parProduit = new Map<string, { ligne: LignePanier; quantite: number }>();
  for (const l of lignes) {
    if (l.tracksStock === false) continue;
    const cumul = parProduit.get(l.productId);
    parProduit.set(l.productId, { ligne: cumul?.ligne ?? l, quantite: arrondir2((cumul?.quantite ?? 0) + (produits ? (demandeLigne(l, produits).get(l.productId) ?? 0) : quantiteDeBase(l))) });
  }
  for (const { ligne, quantite } of parProduit.values()) {
    if (quantite > ligne.available) {
      return `Stock insuffisant pour « ${ligne.productName} » : ${formaterQuantite(ligne.available)} ${uniteAccordee(ligne.unit, ligne.available)} disponible(s).`;
    }
  }
  return null;
}

/** Discount checks on the typed amount. */
export function verifierRemise(remise: number, sousTotalVente: number, maxDiscountPercent: number): string | null {
  if (remise < 0) return 'La remise ne peut pas être négative.';
  if (remise > plafondRemise(sousTotalVente, maxDiscountPercent)) {
    return maxDiscountPercent > 0
      ? `Remise plafonnée à ${maxDiscountPercent} % du sous-total pour cette caisse.`
      : 'La remise dépasse le total de la vente.';
  }
  return null;
}

/** Payment checks. */
export function verifierPaiement(
  moyen: MoyenPaiement,
  clientId: string | null,
  recu: number,
  total: number,
  reglages: Pick<ReglagesCaisse, 'requireClientForCredit'>,
): string | null {
  if (moyen === 'credit' && reglages.requireClientForCredit && !clientId) {
    return 'Une vente à crédit exige un client identifié.';
  }
  if (moyen === 'cash' && recu < total) return 'Le montant reçu est inférieur au total à payer.';
  return null;
}

/** Cash when offered, else the first offered method. */
export function moyenParDefaut(offerts: readonly MoyenPaiement[]): MoyenPaiement | null {
  return offerts.includes('cash') ? 'cash' : (offerts[0] ?? null);
}

/** The client button's text. */
export function texteBoutonClient(
  moyen: MoyenPaiement,
  reglages: Pick<ReglagesCaisse, 'requireClientForCredit'>,
  nomClient: string | null,
): string {
  if (nomClient) return nomClient;
  return moyen === 'credit' && reglages.requireClientForCredit
    ? 'Choisir le client (obligatoire à crédit)'
    : 'Client (facultatif)';
}

/** By how much a client would exceed the limit with this sale (counted only for credit); 0 when not. */
export function depassementLimite(
  client: { solde: number; limite: number | null },
  total: number,
  credit: boolean,
): number {
  if (client.limite === null) return 0;
  return arrondir2(Math.max(client.solde + (credit ? total : 0) - client.limite, 0));
}

/** Cash amounts offered in a training sale: the total, then the next multiples of 500, 1000, 5000, 10000; four at most. */
export function montantsProposes(total: number): number[] {
  const valeurs = [total, ...[500, 1000, 5000, 10000].map((m) => Math.ceil(total / m) * m)];
  return [...new Set(valeurs)].sort((a, b) => a - b).slice(0, 4);
}
