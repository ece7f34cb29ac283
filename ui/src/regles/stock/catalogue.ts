// What the stock windows know of the shop: the stock settings, the warehouses and the one worked
// on, the active products with their packagings, and the product search of these windows (barcode
// of the product or of a packaging, or the name and SKU without accents).

import { normaliserRecherche } from '../commun/recherche';
import { comparerNoms } from '../commun/tri';

/** The ordinary number conversion of the service's numbers; a non-finite result gives the default. */
export function nombre(v: unknown, defaut = 0): number {
  if (v === null || v === undefined || (typeof v === 'string' && v.trim() === '')) return defaut;
  const n = typeof v === 'number' ? v : Number(v);
  return Number.isFinite(n) ? n : defaut;
}

/** Like `nombre`, but null stays null. */
export function nombreOuNull(v: unknown): number | null {
  if (v === null || v === undefined || (typeof v === 'string' && v.trim() === '')) return null;
  const n = typeof v === 'number' ? v : Number(v);
  return Number.isFinite(n) ? n : null;
}

const objet = (x: unknown): Record<string, unknown> => (typeof x === 'object' && x !== null && !Array.isArray(x) ? (x as Record<string, unknown>) : {});
const texte = (v: unknown): string => (typeof v === 'string' ? v : '');
const texteOuNull = (v: unknown): string | null => (typeof v === 'string' && v.trim() !== '' ? v : null);

export type Valorisation = 'weighted_average' | 'last_price';

export interface ReglagesStock {
  defaultWarehouseId: string | null;
  lowStockThreshold: number;
  consignmentDurationDays: number;
  allowNegativeStock: boolean;
  stockValuationMethod: Valorisation;
  requireTransferApproval: boolean;
  expiryAlertDays: number;
}

function entierDans(v: unknown, min: number, max: number, defaut: number): number {
  const n = nombreOuNull(v);
  return n !== null && Number.isInteger(n) && n >= min && n <= max ? n : defaut;
}

/** `inventory_settings` row to settings; a missing row or a value out of range gives the default. */
export function lireReglagesStock(ligne: unknown): ReglagesStock {
  const r = objet(ligne);
  const entrepot = typeof r.default_warehouse_id === 'string' ? r.default_warehouse_id.trim() : '';
  return {
    defaultWarehouseId: entrepot === '' ? null : entrepot,
    lowStockThreshold: entierDans(r.low_stock_threshold, 0, 10000, 5),
    consignmentDurationDays: entierDans(r.consignment_duration_days, 1, 365, 30),
    allowNegativeStock: r.allow_negative_stock === true,
    stockValuationMethod: r.stock_valuation_method === 'last_price' ? 'last_price' : 'weighted_average',
    requireTransferApproval: r.require_transfer_approval === true,
    expiryAlertDays: entierDans(r.expiry_alert_days, 1, 365, 30),
  };
}

export interface Entrepot {
  id: string;
  name: string;
  isDefault: boolean;
}

/** The active warehouses as read (default first, then by name), the configured default moved first. */
export function ordonnerEntrepots(lignes: readonly unknown[], defautConfigure: string | null): Entrepot[] {
  const liste: Entrepot[] = [];
  for (const l of lignes) {
    const r = objet(l);
    if (typeof r.id !== 'string' || r.id === '') continue;
    liste.push({ id: r.id, name: texte(r.name) || 'Entrepôt', isDefault: r.is_default === true });
  }
  const i = defautConfigure === null ? -1 : liste.findIndex((e) => e.id === defautConfigure);
  if (i < 0) return liste;
  const choisi = { ...liste[i]!, isDefault: true };
  return [choisi, ...liste.filter((_, k) => k !== i).map((e) => ({ ...e, isDefault: false }))];
}

/** The warehouse worked on: the one already chosen if still listed, else the cash session's, else the first. */
export function choisirEntrepot(entrepots: readonly Entrepot[], dejaChoisi: string | null, deLaSession: string | null): string | null {
  if (dejaChoisi && entrepots.some((e) => e.id === dejaChoisi)) return dejaChoisi;
  if (deLaSession && entrepots.some((e) => e.id === deLaSession)) return deLaSession;
  return entrepots[0]?.id ?? null;
}

export interface Conditionnement {
  id: string;
  label: string;
  /** Content in base units, above 0. */
  contenu: number;
  prixAchat: number | null;
  prixVente: number | null;
  vendable: boolean;
  codeBarres: string | null;
}

export interface ProduitStock {
  id: string;
  name: string;
  unit: string;
  sku: string | null;
  barcode: string | null;
  categorie: string | null;
  categoryId: string | null;
  unitPrice: number;
  costPrice: number | null;
  averageCost: number | null;
  minimumQuantity: number;
  tracksStock: boolean;
  tracksLots: boolean;
  conditionnements: Conditionnement[];
}

/** A `product_packagings` row; null without id, product or a content above 0. */
export function lireConditionnement(ligne: unknown): (Conditionnement & { productId: string }) | null {
  const r = objet(ligne);
  const contenu = nombre(r.content_quantity, 0);
  if (typeof r.id !== 'string' || typeof r.product_id !== 'string' || !(contenu > 0)) return null;
  return {
    id: r.id,
    productId: r.product_id,
    label: texte(r.label).trim(),
    contenu,
    prixAchat: nombreOuNull(r.purchase_price),
    prixVente: nombreOuNull(r.sale_price),
    vendable: r.is_sellable !== false,
    codeBarres: texteOuNull(r.barcode),
  };
}

/** A `products` row with its packagings; null without id. */
export function lireProduit(ligne: unknown, conditionnements: readonly Conditionnement[] = []): ProduitStock | null {
  const r = objet(ligne);
  if (typeof r.id !== 'string' || r.id === '') return null;
  const categorie = objet(r.category);
  return {
    id: r.id,
    name: texte(r.name),
    unit: texte(r.unit),
    sku: texteOuNull(r.sku),
    barcode: texteOuNull(r.barcode),
    categorie: texteOuNull(categorie.name),
    categoryId: texteOuNull(r.category_id),
    unitPrice: nombre(r.unit_price, 0),
    costPrice: nombreOuNull(r.cost_price),
    averageCost: nombreOuNull(r.average_cost),
    minimumQuantity: nombre(r.minimum_quantity, 0),
    tracksStock: r.tracks_stock !== false,
    tracksLots: r.tracks_lots === true,
    conditionnements: [...conditionnements],
  };
}

/** Products with their packagings attached (packagings come in their own read). */
export function assembler(produits: readonly unknown[], conditionnements: readonly unknown[]): ProduitStock[] {
  const parProduit = new Map<string, Conditionnement[]>();
  for (const l of conditionnements) {
    const c = lireConditionnement(l);
    if (!c) continue;
    const { productId, ...reste } = c;
    const liste = parProduit.get(productId) ?? [];
    liste.push(reste);
    parProduit.set(productId, liste);
  }
  const sortie: ProduitStock[] = [];
  for (const l of produits) {
    const id = objet(l).id;
    const p = lireProduit(l, typeof id === 'string' ? parProduit.get(id) : []);
    if (p) sortie.push(p);
  }
  return sortie;
}

/** In the lists' order; the service's is by code point ("Brochettes" before "Bâton"). */
export function enOrdreDesNoms<T extends { name: string; id: string }>(liste: readonly T[]): T[] {
  return [...liste].sort((a, b) => comparerNoms(a.name, b.name) || (a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
}

/** Rows of `stocks` to quantities by product. */
export function quantitesParProduit(lignes: readonly unknown[]): Map<string, number> {
  const m = new Map<string, number>();
  for (const l of lignes) {
    const r = objet(l);
    if (typeof r.product_id === 'string') m.set(r.product_id, (m.get(r.product_id) ?? 0) + nombre(r.current_quantity, 0));
  }
  return m;
}

const QUANTITE = new Intl.NumberFormat('fr-FR', { maximumFractionDigits: 3 });

/** A quantity in French notation with at most three decimals, and the unit when there is one. */
export function formaterQuantiteStock(quantite: number, unite?: string | null): string {
  const x = Number.isFinite(quantite) ? Math.round(quantite * 1000) / 1000 + 0 : 0;
  const u = (unite ?? '').trim();
  return u === '' ? QUANTITE.format(x) : `${QUANTITE.format(x)} ${u}`;
}

/** "Casier de 12 bouteille": the label (or "Colis"), " de ", the content and the unit when known. */
export function texteConditionnement(c: Pick<Conditionnement, 'label' | 'contenu'>, unite?: string | null): string {
  return `${c.label.trim() || 'Colis'} de ${formaterQuantiteStock(c.contenu, unite)}`;
}

type Cherchable = Pick<ProduitStock, 'name' | 'sku' | 'barcode' | 'conditionnements'>;

// Each product's name and SKU normalised once: a keystroke over 5 000 products must fit in a frame.
const normalises = new WeakMap<Cherchable, string[]>();
function textesNormalises(p: Cherchable): string[] {
  let t = normalises.get(p);
  if (!t) {
    t = p.sku !== null ? [normaliserRecherche(p.name), normaliserRecherche(p.sku)] : [normaliserRecherche(p.name)];
    normalises.set(p, t);
  }
  return t;
}

/** The search of the stock windows: a barcode equal to the product's or a packaging's, or the name or SKU. */
export function produitTrouve(p: Cherchable, requete: string): boolean {
  const brute = requete.trim();
  if (brute === '') return true;
  return produitTrouveNormalise(p, brute, normaliserRecherche(brute));
}

/** The same, with the query already trimmed and normalised (once per keystroke, not per product). */
export function produitTrouveNormalise(p: Cherchable, brute: string, q: string): boolean {
  if (p.barcode === brute || p.conditionnements.some((c) => c.codeBarres === brute)) return true;
  return textesNormalises(p).some((t) => t.includes(q));
}

/** The products a query matches, normalising the query once. */
export function filtrerProduits<P extends Cherchable>(produits: readonly P[], requete: string): P[] {
  const brute = requete.trim();
  if (brute === '') return [...produits];
  const q = normaliserRecherche(brute);
  return produits.filter((p) => produitTrouveNormalise(p, brute, q));
}

/** Enter in a search field: the product whose barcode is the text, else the packaging's product. */
export function parCode<P extends Pick<ProduitStock, 'barcode' | 'conditionnements'>>(
  produits: readonly P[],
  code: string,
): { produit: P; conditionnement: Conditionnement | null } | null {
  const t = code.trim();
  if (t === '') return null;
  const produit = produits.find((p) => p.barcode === t);
  if (produit) return { produit, conditionnement: null };
  for (const p of produits) {
    const c = p.conditionnements.find((x) => x.codeBarres === t);
    if (c) return { produit: p, conditionnement: c };
  }
  return null;
}

/** "Catégorie · SKU", or "Sans catégorie". */
export function sousTitre(p: Pick<ProduitStock, 'categorie' | 'sku'>): string {
  const morceaux = [p.categorie, p.sku].filter((x): x is string => !!x);
  return morceaux.length ? morceaux.join(' · ') : 'Sans catégorie';
}

export const SAISIE_VIDE = 'Saisissez la quantité comptée.';
export const SAISIE_PAS_NOMBRE = "Cette quantité n'est pas un nombre.";
export const SAISIE_NEGATIVE = 'La quantité ne peut pas être négative.';

/** A quantity typed for a count or a correction: commas become points; at least 0. */
export function lireQuantiteSaisie(saisie: string): { ok: true; valeur: number } | { ok: false; message: string } {
  const t = saisie.trim().replace(/,/g, '.');
  if (t === '') return { ok: false, message: SAISIE_VIDE };
  if (!/^[+-]?(\d+(\.\d*)?|\.\d+)$/.test(t)) return { ok: false, message: SAISIE_PAS_NOMBRE };
  const n = Number(t);
  if (n < 0) return { ok: false, message: SAISIE_NEGATIVE };
  return { ok: true, valeur: n + 0 };
}

/** The keypad of a quantity: digits, one decimal comma, erase. */
export function toucheQuantite(saisie: string, touche: string): string {
  if (touche === '⌫') return saisie.slice(0, -1);
  if (touche === ',') return saisie.includes(',') || saisie.includes('.') ? saisie : `${saisie === '' ? '0' : saisie},`;
  if (/^[0-9]$/.test(touche)) return saisie === '0' ? touche : saisie + touche;
  return saisie;
}

/** "Hors ligne : … reprendra au retour du réseau. Seule la vente fonctionne sans connexion." */
export function messageHorsLigne(action: string): string {
  return `Hors ligne : ${action} reprendra au retour du réseau. Seule la vente fonctionne sans connexion.`;
}

/** "2 lignes", "1 ligne": the count, then the word with "s" when several. */
export function pluriel(n: number, mot: string): string {
  return `${n} ${mot}${n > 1 ? 's' : ''}`;
}
