// Goods received: the lines of a free delivery note (by unit or by packaging, with lots) and their
// checks, the repeated-line warning, the footer; purchase orders waiting for goods, their lines,
// the scanning against remainders, the checks per line and the notices.

import { arrondir2, lireMontant } from '../commun/montants';
import { nombre, nombreOuNull, pluriel, texteConditionnement, type ProduitStock } from './catalogue';

export const MAX_LIGNES = 50;

export interface LigneBordereau {
  /** Local key of the line on screen. */
  cle: number;
  productId: string | null;
  /** null: "Au détail". */
  conditionnementId: string | null;
  /** Quantity (unit) or number of packagings, as typed. */
  quantite: string;
  /** Unit price or price of one packaging, as typed. */
  prix: string;
  lot: string;
  peremption: string;
  /** The service's refusal of the last sending. */
  refus?: string;
}

/** Reads a price or quantity typed by the user: commas become points; null when empty or not a number. */
export function lireNombreSaisi(saisie: string): number | null {
  const t = saisie.trim().replace(/[\s\u00a0\u202f]/g, '').replace(/,/g, '.');
  if (t === '' || !/^[+-]?(\d+(\.\d*)?|\.\d+)$/.test(t)) return null;
  return Number(t) + 0;
}

function conditionnementDe(produit: ProduitStock | null, l: LigneBordereau) {
  if (!produit || l.conditionnementId === null) return null;
  return produit.conditionnements.find((c) => c.id === l.conditionnementId) ?? 'absent';
}

/** The line's label: "Au détail · bouteille" or the packaging's text. */
export function texteFormat(produit: ProduitStock | null, l: LigneBordereau): string {
  const c = conditionnementDe(produit, l);
  if (c === null || c === 'absent') return produit?.unit ? `Au détail · ${produit.unit}` : 'Au détail';
  return texteConditionnement(c, produit?.unit);
}

/** The line's first error, or null when it passes. */
export function erreurLigne(produit: ProduitStock | null, l: LigneBordereau): string | null {
  if (!l.productId || !produit) return 'Choisissez un produit.';
  const c = conditionnementDe(produit, l);
  if (c === 'absent') return 'Ce conditionnement n\'existe plus : choisissez-en un autre.';
  const quantite = lireNombreSaisi(l.quantite);
  const prix = lireNombreSaisi(l.prix);
  if (c) {
    const nom = c.label.trim() || 'Colis';
    if (quantite === null || !(quantite > 0)) return `Indiquez combien de « ${nom} » ont été reçus.`;
    if (prix === null) return `Indiquez le prix payé pour un « ${nom} ».`;
    if (!(prix > 0)) return `Le prix d'un « ${nom} » doit être strictement positif.`;
    if (!(c.contenu > 0)) return 'Ce conditionnement n\'a pas de contenu valide : corrigez la fiche produit.';
  } else {
    if (quantite === null || !(quantite > 0)) return 'La quantité reçue doit être strictement positive.';
    if (prix === null) return 'Le prix d\'achat est obligatoire.';
    if (prix < 0) return 'Le prix d\'achat ne peut pas être négatif.';
  }
  if (produit.tracksLots && l.lot.trim() === '') return 'Ce produit suit ses lots : indiquez le numéro de lot reçu.';
  return null;
}

/** The error a line shows: none while its quantity is still untyped (a line just added is not wrong yet). */
export function erreurAffichee(l: Pick<LigneBordereau, 'quantite'>, erreur: string | null): string | null {
  return l.quantite.trim() === '' ? null : erreur;
}

const decimales = (x: number) => (/\.(\d+)$/.exec(String(x))?.[1]?.length ?? 0);

/** a × b without binary drift (3 × 1,005 is 3,015, not 3,0149…), for typed decimals. */
export function produitExact(a: number, b: number): number {
  const da = decimales(a);
  const db = decimales(b);
  const entier = Math.round(a * 10 ** da) * Math.round(b * 10 ** db);
  return Number.isSafeInteger(entier) ? entier / 10 ** (da + db) : a * b;
}

/** The line total: packaging count × price rounded to two decimals, or quantity × unit price. */
export function totalLigne(l: LigneBordereau): number {
  const q = lireNombreSaisi(l.quantite) ?? 0;
  const p = lireNombreSaisi(l.prix) ?? 0;
  const total = produitExact(q, p);
  return l.conditionnementId !== null ? arrondir2(total) : total;
}

/** A line repeating an earlier one: same product, format, price and lot. */
export function estRepetee(lignes: readonly LigneBordereau[], i: number): boolean {
  const l = lignes[i];
  if (!l || !l.productId) return false;
  const prix = lireNombreSaisi(l.prix);
  return lignes.slice(0, i).some(
    (x) => x.productId === l.productId && x.conditionnementId === l.conditionnementId && lireNombreSaisi(x.prix) === prix && x.lot.trim() === l.lot.trim(),
  );
}

export const REPETEE = 'Même produit au même prix qu\'une ligne plus haut : vérifiez qu\'elle n\'est pas saisie deux fois.';

/** The note's own error (no line, too many lines), or null. */
export function erreurBordereau(lignes: readonly LigneBordereau[]): string | null {
  if (lignes.length === 0) return 'Ajoutez au moins une ligne.';
  if (lignes.length > MAX_LIGNES) return 'Une réception ne peut pas dépasser 50 lignes.';
  return null;
}

/** "3 lignes · total payé 12 500 FCFA" is built by the view from these. */
export function pied(lignes: readonly LigneBordereau[]): { nombre: number; total: number } {
  return { nombre: lignes.length, total: arrondir2(lignes.reduce((s, l) => s + totalLigne(l), 0)) };
}

/** A new line for a product (in a packaging when scanned by its barcode), prefilled with its purchase price. */
export function nouvelleLigne(cle: number, produit: ProduitStock, conditionnementId: string | null = null): LigneBordereau {
  const c = conditionnementId ? produit.conditionnements.find((x) => x.id === conditionnementId) : undefined;
  const prix = c ? c.prixAchat : produit.costPrice;
  return { cle, productId: produit.id, conditionnementId: c ? c.id : null, quantite: c ? '1' : '', prix: prix !== null && prix !== undefined ? String(prix) : '', lot: '', peremption: '' };
}

/** The arguments of `record_supply` for one line (without the workspace and warehouse). */
export function argumentsLigne(l: LigneBordereau): Record<string, unknown> {
  const q = lireNombreSaisi(l.quantite) ?? 0;
  const p = lireNombreSaisi(l.prix) ?? 0;
  const a: Record<string, unknown> = { p_product_id: l.productId };
  if (l.conditionnementId !== null) Object.assign(a, { p_quantity: 0, p_packaging_id: l.conditionnementId, p_packaging_count: q, p_packaging_price: p });
  else Object.assign(a, { p_quantity: q, p_unit_price: p });
  if (l.lot.trim() !== '') a.p_lot_number = l.lot.trim();
  if (l.peremption.trim() !== '') a.p_expires_on = l.peremption.trim();
  return a;
}

const connuDe = (nom: string, connus: ReadonlyArray<{ id: string; name: string }>) =>
  connus.find((f) => f.name.trim().toLocaleLowerCase('fr-FR') === nom.trim().toLocaleLowerCase('fr-FR'));

/** A typed name that no known supplier has: a new supplier, made only once the cashier says so. */
export function fournisseurNouveau(nom: string, connus: ReadonlyArray<{ id: string; name: string }>): string | null {
  const t = nom.trim();
  return t !== '' && !connuDe(t, connus) ? t : null;
}

export const texteFournisseurNouveau = (nom: string) =>
  `« ${nom} » n'est pas dans la liste : choisissez un fournisseur connu, ou confirmez sa création.`;

/** The supplier arguments: the trimmed name, and the id of a known supplier of that name (any case). */
export function argumentsFournisseur(nom: string, connus: ReadonlyArray<{ id: string; name: string }>): Record<string, string> {
  const t = nom.trim();
  if (t === '') return {};
  const connu = connuDe(t, connus);
  return connu ? { p_supplier_name: t, p_supplier_id: connu.id } : { p_supplier_name: t };
}

/** The notice after sending the lines one by one. */
export function avisEnvoi(passees: number, refusees: number): { ton: 'succes' | 'alerte'; titre: string; detail: string } {
  if (refusees === 0) {
    return { ton: 'succes', titre: 'Réception enregistrée', detail: `${pluriel(passees, 'ligne')} entrée${passees > 1 ? 's' : ''} en stock.` };
  }
  return {
    ton: 'alerte',
    titre: `${pluriel(refusees, 'ligne')} refusée${refusees > 1 ? 's' : ''}`,
    detail: `${passees} entrée${passees > 1 ? 's' : ''} en stock. Corrigez les lignes restantes puis renvoyez-les.`,
  };
}

// Purchase orders.

export type StatutCommande = 'draft' | 'sent' | 'partial' | 'received' | 'cancelled';
export const STATUTS: Readonly<Record<StatutCommande, string>> = {
  draft: 'Brouillon', sent: 'Envoyée', partial: 'Partiellement reçue', received: 'Reçue', cancelled: 'Annulée',
};

export interface Commande {
  id: string;
  reference: string;
  statut: StatutCommande;
  attendueLe: string | null;
  fournisseur: string | null;
  /** Lines whose received quantity is below the ordered one. */
  aRecevoir: number;
}

const objet = (x: unknown): Record<string, unknown> => (typeof x === 'object' && x !== null && !Array.isArray(x) ? (x as Record<string, unknown>) : {});

export function lireCommande(ligne: unknown): Commande | null {
  const r = objet(ligne);
  if (typeof r.id !== 'string') return null;
  const statut = (typeof r.status === 'string' && r.status in STATUTS ? r.status : 'draft') as StatutCommande;
  const lignes = Array.isArray(r.lignes) ? r.lignes.map(objet) : [];
  return {
    id: r.id,
    reference: typeof r.reference === 'string' && r.reference.trim() ? r.reference : '—',
    statut,
    attendueLe: typeof r.expected_at === 'string' ? r.expected_at : null,
    fournisseur: typeof objet(r.supplier).name === 'string' ? (objet(r.supplier).name as string) : null,
    aRecevoir: lignes.filter((l) => nombre(l.quantity_received, 0) < nombre(l.quantity_ordered, 0)).length,
  };
}

export interface LigneCommande {
  id: string;
  productId: string | null;
  nom: string;
  commande: number;
  recu: number;
  coutCommande: number | null;
}

export function lireLigneCommande(ligne: unknown): LigneCommande | null {
  const r = objet(ligne);
  if (typeof r.id !== 'string') return null;
  return {
    id: r.id,
    productId: typeof r.product_id === 'string' ? r.product_id : null,
    nom: typeof r.product_name === 'string' ? r.product_name : '',
    commande: nombre(r.quantity_ordered, 0),
    recu: nombre(r.quantity_received, 0),
    coutCommande: nombreOuNull(r.unit_cost),
  };
}

export const reste = (l: Pick<LigneCommande, 'commande' | 'recu'>): number => Math.max(0, Math.round((l.commande - l.recu) * 1000) / 1000);

export interface Pointage {
  /** Quantity received, as typed. */
  recu: string;
  /** Price paid for one unit, as typed. */
  prix: string;
  /** Started by a scan (the first scan starts the line from 0). */
  scanne: boolean;
}

export function pointageInitial(l: LigneCommande): Pointage {
  return { recu: String(reste(l)), prix: l.coutCommande !== null && l.coutCommande > 0 ? String(l.coutCommande) : '', scanne: false };
}

/**
 * A scan against the order, on the first line with that barcode still below its remainder: one more
 * for the product's own barcode, a packaging's content for a packaging's (a crate of 12 is 12
 * bottles; the order's lines count base units).
 */
export function scannerCommande(
  lignes: readonly LigneCommande[],
  pointages: ReadonlyMap<string, Pointage>,
  produits: readonly ProduitStock[],
  code: string,
): { ok: true; pointages: Map<string, Pointage> } | { ok: false; message: string } {
  const t = code.trim();
  const pas = (l: LigneCommande): number => {
    const p = produits.find((x) => x.id === l.productId);
    if (!p) return 0;
    if (p.barcode === t) return 1;
    return p.conditionnements.find((c) => c.codeBarres === t)?.contenu ?? 0;
  };
  const porteurs = lignes.filter((l) => pas(l) > 0);
  if (porteurs.length === 0) return { ok: false, message: `Aucune ligne de cette commande ne porte le code « ${t} ».` };
  for (const l of porteurs) {
    const courant = pointages.get(l.id) ?? pointageInitial(l);
    const deja = courant.scanne ? lireNombreSaisi(courant.recu) ?? 0 : 0;
    if (deja < reste(l)) {
      const suite = new Map(pointages);
      suite.set(l.id, { ...courant, recu: String(deja + pas(l)), scanne: true });
      return { ok: true, pointages: suite };
    }
  }
  return { ok: false, message: 'Cette ligne a déjà tout son reliquat pointé. Un surplus se tape au clavier.' };
}

export interface VerdictPointage {
  erreur: string | null;
  avertissements: string[];
  quantite: number;
}

export function verifierPointage(l: LigneCommande, p: Pointage, produit: ProduitStock | null, formater: (q: number) => string, montant: (x: number) => string): VerdictPointage {
  const avertissements: string[] = [];
  if (produit?.tracksLots) avertissements.push('Produit suivi par lot : une commande l\'entre sous un lot daté du jour, sans péremption.');
  const q = lireNombreSaisi(p.recu);
  if (q === null) return { erreur: 'Indiquez la quantité reçue (0 si rien n\'est arrivé).', avertissements, quantite: 0 };
  if (q < 0) return { erreur: 'La quantité reçue ne peut pas être négative.', avertissements, quantite: q };
  const prix = p.prix.trim() === '' ? null : lireNombreSaisi(p.prix);
  if (prix !== null && prix < 0) return { erreur: 'Le prix d\'achat ne peut pas être négatif.', avertissements, quantite: q };
  if (q > reste(l)) avertissements.unshift(`Il ne restait que ${formater(reste(l))} à recevoir : vous en réceptionnez ${formater(q)}. Vérifiez le bordereau, la réception reste possible.`);
  if (prix !== null && prix > 0 && l.coutCommande !== null && l.coutCommande > 0 && prix !== l.coutCommande) {
    avertissements.push(`Commandé à ${montant(l.coutCommande)} : le prix payé sera enregistré comme écart.`);
  }
  return { erreur: null, avertissements, quantite: q };
}

/** `p_lines` of `receive_purchase_order`: the lines with a quantity above 0, `unit_cost` when a positive price was typed. */
export function lignesReception(lignes: readonly LigneCommande[], pointages: ReadonlyMap<string, Pointage>): Array<{ line_id: string; quantity: number; unit_cost?: number }> {
  const sortie: Array<{ line_id: string; quantity: number; unit_cost?: number }> = [];
  for (const l of lignes) {
    if (l.productId === null) continue;
    const p = pointages.get(l.id) ?? pointageInitial(l);
    const q = lireNombreSaisi(p.recu) ?? 0;
    if (!(q > 0)) continue;
    const prix = lireMontant(p.prix);
    sortie.push(prix > 0 ? { line_id: l.id, quantity: q, unit_cost: prix } : { line_id: l.id, quantity: q });
  }
  return sortie;
}

/** The notice after receiving: "BC-0012 : 2 lignes reçues", then what still waits. */
export function avisCommande(reference: string, recues: number, reliquats: number): { titre: string; detail: string } {
  return {
    titre: `${reference} : ${pluriel(recues, 'ligne')} reçue${recues > 1 ? 's' : ''}`,
    detail: reliquats === 0
      ? 'Commande soldée : plus rien n\'est attendu.'
      : `${reliquats} ligne${reliquats > 1 ? 's attendent' : ' attend'} encore de la marchandise.`,
  };
}
