// Stock level of a product in the chosen warehouse: its threshold, the cost kept for its value, the
// "Rupture"/"Faible" mark; the margin of a product sheet; the correction's difference.

import { arrondir2 } from '../commun/montants';
import type { ProduitStock, ReglagesStock } from './catalogue';

export interface NiveauStock {
  quantite: number;
  minimumQuantity: number;
  /** Null when no cost is known. */
  unitCost: number | null;
  /** Quantity × unit cost, or × the sale price when no cost is known. */
  valeur: number;
  faible: boolean;
  marque: 'Rupture' | 'Faible' | null;
}

export function seuilProduit(p: Pick<ProduitStock, 'minimumQuantity'>, reglages: Pick<ReglagesStock, 'lowStockThreshold'>): number {
  return p.minimumQuantity > 0 ? p.minimumQuantity : reglages.lowStockThreshold;
}

export function coutRetenu(p: Pick<ProduitStock, 'costPrice' | 'averageCost'>, valorisation: ReglagesStock['stockValuationMethod']): number | null {
  if (valorisation === 'last_price') return p.costPrice;
  return p.averageCost ?? p.costPrice;
}

export function niveau(p: ProduitStock, quantite: number, reglages: ReglagesStock): NiveauStock {
  const minimumQuantity = seuilProduit(p, reglages);
  const unitCost = coutRetenu(p, reglages.stockValuationMethod);
  const faible = quantite <= minimumQuantity;
  return {
    quantite,
    minimumQuantity,
    unitCost,
    valeur: arrondir2(quantite * (unitCost ?? p.unitPrice)),
    faible,
    marque: !faible ? null : quantite <= 0 ? 'Rupture' : 'Faible',
  };
}

/** (price − cost) / price × 100 for one unit, to two decimals; null without a cost or a price. */
export function marge(prixVente: number, cout: number | null): number | null {
  if (cout === null || !(prixVente !== 0)) return null;
  return arrondir2(((prixVente - cout) / prixVente) * 100);
}

const POURCENT = new Intl.NumberFormat('fr-FR', { maximumFractionDigits: 1 });

/** "37,5 %": at most one decimal, a narrow no-break space, the sign. */
export function texteMarge(m: number): string {
  return `${POURCENT.format(m)}\u202f%`;
}

/** The signed difference a correction records, exact at the thousandth; 0 means "Aucun". */
export function ecart(actuel: number, nouveau: number): number {
  return Math.round((nouveau - actuel) * 1000) / 1000 + 0;
}

/** "+3", "−3" (minus sign), or "Aucun". */
export function texteEcart(e: number, formater: (x: number) => string): string {
  if (e === 0) return 'Aucun';
  return e > 0 ? `+${formater(e)}` : `\u2212${formater(-e)}`;
}
