// The counter's cart: its lines, how an article joins an existing line or starts a new one, the
// "+" and "−" buttons, and the warning when the stock is already served at tables.

import type { Emballage, ListeTarif, ProduitCatalogue } from './catalogue';
import { formaterQuantite } from '../commun/montants';
import type { Avis } from '../commun/resultat';
import { libelleAvecOptions, prixAvecOptions, prixUnitaire, verifierOptions } from './prix';

export interface LignePanier {
  productId: string;
  productName: string;
  unit: string;
  /** Count of units, or of packagings for a packaging line. */
  quantity: number;
  unitPrice: number;
  available: number;
  packagingId?: string;
  packagingLabel?: string;
  packagingContent?: number;
  optionIds?: string[];
  /** Name with options. */
  lineLabel?: string;
  /** For the kitchen. */
  note?: string;
  tracksStock?: false;
}

/** Option ids in lower case, sorted, joined by ",", then "|" and the trimmed note; empty without either. */
export function cleOptionsNote(optionIds: readonly string[] | undefined, note: string | undefined): string {
  const ids = (optionIds ?? []).map((id) => id.toLowerCase()).sort();
  const texte = (note ?? '').trim();
  if (ids.length === 0 && texte === '') return '';
  return `${ids.join(',')}|${texte}`;
}

export interface Ajout {
  produit: ProduitCatalogue;
  /** The price determined for this addition (packaging, options or list). */
  unitPrice: number;
  emballage?: Emballage;
  optionIds?: readonly string[];
  lineLabel?: string | null;
  note?: string | null;
}

function nouvelleLigne(a: Ajout): LignePanier {
  const ligne: LignePanier = {
    productId: a.produit.id,
    productName: a.produit.name,
    unit: a.produit.unit,
    quantity: 1,
    unitPrice: a.unitPrice,
    available: a.produit.available,
  };
  if (a.emballage) {
    ligne.packagingId = a.emballage.id;
    ligne.packagingLabel = a.emballage.label;
    ligne.packagingContent = a.emballage.contentQuantity;
  }
  if (a.optionIds && a.optionIds.length > 0) ligne.optionIds = [...a.optionIds];
  if (a.lineLabel) ligne.lineLabel = a.lineLabel;
  const note = a.note?.trim();
  if (note) ligne.note = note;
  if (!a.produit.tracksStock) ligne.tracksStock = false;
  return ligne;
}

/** Adds one article: one more on the same line (product, price, packaging, options and note), else a new line. */
export function ajouterAuPanier(lignes: readonly LignePanier[], a: Ajout): LignePanier[] {
  const cle = cleOptionsNote(a.optionIds, a.note ?? undefined);
  const emballageId = a.emballage?.id ?? null;
  const i = lignes.findIndex(
    (l) =>
      l.productId === a.produit.id &&
      l.unitPrice === a.unitPrice &&
      (l.packagingId ?? null) === emballageId &&
      cleOptionsNote(l.optionIds, l.note) === cle,
  );
  if (i < 0) return [...lignes, nouvelleLigne(a)];
  return lignes.map((l, j) => (j === i ? { ...l, quantity: l.quantity + 1 } : l));
}

/** "+" (delta 1) or "−" (delta −1) on a line; a line that reaches 0 is removed. */
export function changerQuantite(lignes: readonly LignePanier[], index: number, delta: number): LignePanier[] {
  return lignes.flatMap((l, j) => {
    if (j !== index) return [l];
    const quantite = l.quantity + delta;
    return quantite <= 0 ? [] : [{ ...l, quantity: quantite }];
  });
}

/**
 * The served-at-tables warning: the product tracks stock, something is reserved at tables, and
 * what stays in the warehouse (never below 0) is less than the cart would then need.
 */
export function avertissementSalle(produit: ProduitCatalogue, reserve: number, besoinApresAjout: number): Avis | null {
  if (!produit.tracksStock || !(reserve > 0)) return null;
  const reste = Math.max(0, produit.available - reserve);
  if (reste >= besoinApresAjout) return null;
  return {
    ton: 'alerte',
    titre: `« ${produit.name} » est servi en salle`,
    detail:
      'Toute la quantité en base est déjà servie en salle. Si vous avez l\'article en main, le stock est sous-compté : faites-le compter.',
  };
}

/** A unit written for a quantity: "bouteilles" for more than one, as the word asks. */
export function uniteAccordee(unite: string, quantite: number): string {
  const u = unite.trim();
  // Abbreviations ("kg", "cl") and words already plural stay as they are.
  if (!(quantite > 1) || !/^[a-zà-ÿ]{3,}$/i.test(u) || /[sxz]$/i.test(u)) return u;
  return `${u}s`;
}

/** The packaging text of a line: label, " de ", content and unit ("Casier de 12 bouteilles"); a
 *  label that already gives the content takes only the unit; just the label when the content is unknown. */
export function texteEmballage(ligne: Pick<LignePanier, 'packagingLabel' | 'packagingContent' | 'unit'>): string | null {
  if (!ligne.packagingLabel) return null;
  if (ligne.packagingContent === undefined || !(ligne.packagingContent > 0)) return ligne.packagingLabel;
  const contenu = formaterQuantite(ligne.packagingContent);
  const unite = uniteAccordee(ligne.unit, ligne.packagingContent);
  const libelle = ligne.packagingLabel.trim();
  if (new RegExp(`(^|\\D)${contenu.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`).test(libelle)) return `${libelle} ${unite}`.trimEnd();
  return `${libelle} de ${contenu} ${unite}`.trimEnd();
}

/**
 * The touches that take an article into an order, the counter's cart and a table's order alike: a
 * product with options asks for them first, then the line is priced from the order's price list.
 */
export function prendreArticle(o: {
  liste(): ListeTarif | null;
  ajouter(a: Ajout): void;
  /** Opens the options dialog for a product; null closes it. */
  demanderOptions(produit: ProduitCatalogue | null): void;
}) {
  return {
    toucher(produit: ProduitCatalogue): void {
      if (produit.optionGroups.length > 0) o.demanderOptions(produit);
      else o.ajouter({ produit, unitPrice: prixUnitaire(produit, o.liste()) });
    },
    /** The options dialog's "Ajouter": null when added, else the sentence that refuses. */
    avecOptions(produit: ProduitCatalogue, optionIds: readonly string[], note: string): string | null {
      const refusOptions = verifierOptions(produit, optionIds);
      if (refusOptions) return refusOptions;
      const prix = prixAvecOptions(produit, optionIds, o.liste());
      if (!prix.ok) return prix.message;
      o.ajouter({ produit, unitPrice: prix.valeur, optionIds, lineLabel: libelleAvecOptions(produit, optionIds), note });
      o.demanderOptions(null);
      return null;
    },
  };
}
