// A stock count: its lines as read, the counters of the open count, what remains to count, the
// texts of its notices, and the answer of `apply_stock_count` (applied, or a divergence).

import { arrondir2 } from '../commun/montants';
import { nombre, nombreOuNull, pluriel, type ProduitStock } from './catalogue';

export interface Comptage {
  id: string;
  label: string | null;
  warehouseId: string | null;
  warehouseName: string | null;
  categoryId: string | null;
  openedAt: string;
}

export interface LigneComptage {
  productId: string;
  theorique: number;
  compte: number;
  nom: string | null;
  unit: string;
  unitPrice: number;
}

export interface Divergence {
  productId: string;
  theorique: number;
  actuel: number;
  compte: number;
}

export type ResultatComptage = { statut: 'applique'; lignes: number } | { statut: 'divergence'; lignes: Divergence[] };

const objet = (x: unknown): Record<string, unknown> => (typeof x === 'object' && x !== null && !Array.isArray(x) ? (x as Record<string, unknown>) : {});
const texteOuNull = (v: unknown): string | null => (typeof v === 'string' && v.trim() !== '' ? v : null);

export function lireComptage(ligne: unknown): Comptage | null {
  const r = objet(ligne);
  if (typeof r.id !== 'string') return null;
  return {
    id: r.id,
    label: texteOuNull(r.label),
    warehouseId: texteOuNull(r.warehouse_id),
    warehouseName: texteOuNull(objet(r.warehouses).name),
    categoryId: texteOuNull(r.category_id),
    openedAt: typeof r.opened_at === 'string' ? r.opened_at : '',
  };
}

export function lireLigneComptage(ligne: unknown): LigneComptage | null {
  const r = objet(ligne);
  if (typeof r.product_id !== 'string') return null;
  const p = objet(r.products);
  return {
    productId: r.product_id,
    theorique: nombre(r.theoretical_quantity, 0),
    compte: nombre(r.counted_quantity, 0),
    nom: texteOuNull(p.name),
    unit: typeof p.unit === 'string' ? p.unit : '',
    unitPrice: nombre(p.unit_price, 0),
  };
}

/** Difference of a line, exact at the thousandth. */
export const difference = (l: Pick<LigneComptage, 'theorique' | 'compte'>): number => Math.round((l.compte - l.theorique) * 1000) / 1000 + 0;

/** Products still to count: stock-tracked, of the count's category when it has one, not yet counted. */
export function aCompter(produits: readonly ProduitStock[], comptage: Pick<Comptage, 'categoryId'>, lignes: readonly LigneComptage[]): ProduitStock[] {
  const comptes = new Set(lignes.map((l) => l.productId));
  return produits.filter((p) => p.tracksStock && !comptes.has(p.id) && (comptage.categoryId === null || p.categoryId === comptage.categoryId));
}

export interface Compteurs {
  comptees: number;
  restants: number;
  ecarts: number;
  /** Differences × sale price, summed. */
  valeurEcarts: number;
}

export function compteurs(lignes: readonly LigneComptage[], restants: number): Compteurs {
  const avecEcart = lignes.filter((l) => difference(l) !== 0);
  return {
    comptees: lignes.length,
    restants,
    ecarts: avecEcart.length,
    valeurEcarts: arrondir2(avecEcart.reduce((s, l) => s + difference(l) * l.unitPrice, 0)),
  };
}

/** The answer of `apply_stock_count`. */
export function lireResultatComptage(reponse: unknown): ResultatComptage {
  const r = objet(reponse);
  if (r.status === 'applied') return { statut: 'applique', lignes: nombre(r.lignes, 0) };
  const lignes = Array.isArray(r.lignes) ? r.lignes : [];
  return {
    statut: 'divergence',
    lignes: lignes
      .map(objet)
      .filter((l) => typeof l.product_id === 'string')
      .map((l) => ({ productId: l.product_id as string, theorique: nombre(l.theorique, 0), actuel: nombre(l.actuel, 0), compte: nombre(l.compte, 0) })),
  };
}

/** "Comptage validé" detail: "3 lignes appliquées au stock." */
export function texteApplique(n: number): string {
  return `${pluriel(n, 'ligne')} appliquée${n > 1 ? 's' : ''} au stock.`;
}

/** "2 lignes saisies." */
export function texteSaisies(n: number): string {
  return `${pluriel(n, 'ligne')} saisie${n > 1 ? 's' : ''}.`;
}

/** The line of an already counted product, to tell the cashier a new entry replaces it. */
export function dejaCompte(lignes: readonly LigneComptage[], productId: string): LigneComptage | null {
  return lignes.find((l) => l.productId === productId) ?? null;
}

export { nombreOuNull };
