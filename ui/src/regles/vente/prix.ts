// Unit prices: the card price under a price list, prices with options, the line label that names
// the options, the checks of the options dialog, and re-pricing a cart when the list changes.
// Every price is rounded to two decimals at the steps where the till rounds it.

import type { GroupeOptions, ListeTarif, OptionProduit, ProduitCatalogue } from './catalogue';
import { arrondir2 } from '../commun/montants';
import { refus, reussite, type Avis, type Resultat } from '../commun/resultat';

function prixSpecifique(produit: ProduitCatalogue, liste: ListeTarif | null): number | undefined {
  if (liste === null) return undefined;
  return produit.menuPrices?.find((p) => p.priceListId === liste.id)?.price;
}

/** Price of a product without options under a list (null = the card price). */
export function prixUnitaire(produit: ProduitCatalogue, liste: ListeTarif | null): number {
  const specifique = prixSpecifique(produit, liste);
  if (specifique !== undefined) return arrondir2(specifique);
  return arrondir2(produit.unitPrice * (1 + (liste?.percentDelta ?? 0) / 100));
}

export interface OptionChoisie {
  groupe: GroupeOptions;
  option: OptionProduit;
}

/** The chosen options that the product offers, in the order chosen. */
export function optionsChoisies(produit: ProduitCatalogue, optionIds: readonly string[]): OptionChoisie[] {
  const resultat: OptionChoisie[] = [];
  for (const id of optionIds) {
    for (const groupe of produit.optionGroups) {
      const option = groupe.options.find((o) => o.id === id);
      if (option) {
        resultat.push({ groupe, option });
        break;
      }
    }
  }
  return resultat;
}

/** Price with options; refused when the result would be negative. */
export function prixAvecOptions(
  produit: ProduitCatalogue,
  optionIds: readonly string[],
  liste: ListeTarif | null,
): Resultat<number> {
  const choisies = optionsChoisies(produit, optionIds);
  const multipliante = choisies.find((c) => c.groupe.stockEffect === 'multiply');
  const delta = multipliante?.option.priceDelta ?? 0;
  const specifique = prixSpecifique(produit, liste);
  const base =
    specifique !== undefined
      ? arrondir2(specifique + delta)
      : arrondir2((produit.unitPrice + delta) * (1 + (liste?.percentDelta ?? 0) / 100));
  const ajouts = choisies.filter((c) => c.groupe.stockEffect === 'add').reduce((s, c) => s + c.option.priceDelta, 0);
  const prix = arrondir2(base + ajouts);
  if (prix < 0) {
    return refus(`Le prix de « ${produit.name} » avec ces options serait négatif : vérifiez les suppléments.`);
  }
  return reussite(prix);
}

/** Product name, "(multiplying option)", then " + " and the adding options. Null without options. */
export function libelleAvecOptions(produit: ProduitCatalogue, optionIds: readonly string[]): string | null {
  const choisies = optionsChoisies(produit, optionIds);
  if (choisies.length === 0) return null;
  const multipliante = choisies.find((c) => c.groupe.stockEffect === 'multiply');
  const ajouts = choisies.filter((c) => c.groupe.stockEffect === 'add').map((c) => c.option.name);
  let libelle = produit.name;
  if (multipliante) libelle += ` (${multipliante.option.name})`;
  if (ajouts.length > 0) libelle += ` + ${ajouts.join(' + ')}`;
  return libelle;
}

export function maximumGroupe(groupe: GroupeOptions): number | null {
  return groupe.selectionKind === 'one' ? 1 : groupe.maxSelect;
}

/** Options preselected when the dialog opens: each group's defaults, at most its maximum. */
export function optionsParDefaut(produit: ProduitCatalogue): string[] {
  return produit.optionGroups.flatMap((g) => {
    const defauts = g.options.filter((o) => o.isDefault).map((o) => o.id);
    const max = maximumGroupe(g);
    return max === null ? defauts : defauts.slice(0, max);
  });
}

/** Touching an option: removes it if chosen; in a "one" group replaces the choice; else adds it. */
export function toucherOption(produit: ProduitCatalogue, choix: readonly string[], optionId: string): string[] {
  if (choix.includes(optionId)) return choix.filter((id) => id !== optionId);
  const groupe = produit.optionGroups.find((g) => g.options.some((o) => o.id === optionId));
  if (!groupe) return [...choix];
  if (groupe.selectionKind === 'one') {
    const duGroupe = new Set(groupe.options.map((o) => o.id));
    return [...choix.filter((id) => !duGroupe.has(id)), optionId];
  }
  return [...choix, optionId];
}

/** The options dialog's checks; null when "Ajouter" may be enabled. */
export function verifierOptions(produit: ProduitCatalogue, optionIds: readonly string[]): string | null {
  const nom = produit.name;
  if (new Set(optionIds).size !== optionIds.length) return `Une option est choisie deux fois pour « ${nom} ».`;
  if (optionsChoisies(produit, optionIds).length !== optionIds.length) {
    return `Une option choisie n'est pas proposée pour « ${nom} ».`;
  }
  for (const groupe of produit.optionGroups) {
    const n = groupe.options.filter((o) => optionIds.includes(o.id)).length;
    if (n < groupe.minSelect) return `Choisissez « ${groupe.name} » pour « ${nom} ».`;
    const max = maximumGroupe(groupe);
    if (max !== null && n > max) {
      return max === 1
        ? `« ${groupe.name} » : un seul choix pour « ${nom} ».`
        : `« ${groupe.name} » : ${max} choix au plus pour « ${nom} ».`;
    }
  }
  return null;
}

/** The dialog's introduction line. */
export function consigneOptions(produit: ProduitCatalogue): string {
  return produit.optionGroups.some((g) => g.minSelect > 0)
    ? 'Les choix obligatoires doivent être faits avant d\'ajouter.'
    : 'Choisissez les options, puis ajoutez.';
}

/** A group's caption: "obligatoire" or "facultatif" · "un choix", "{} au plus" or "plusieurs choix". */
export function legendeGroupe(groupe: GroupeOptions): string {
  const max = maximumGroupe(groupe);
  const nombre = max === 1 ? 'un choix' : max === null ? 'plusieurs choix' : `${max} au plus`;
  return `${groupe.minSelect > 0 ? 'obligatoire' : 'facultatif'} · ${nombre}`;
}

/** What a cart line needs for re-pricing. */
export interface LigneTarifable {
  productId: string;
  unitPrice: number;
  packagingId?: string | null;
  optionIds?: readonly string[];
}

/** Price of a line under a list, options included; null when it cannot be computed. */
export function prixDeLigne(produit: ProduitCatalogue, ligne: LigneTarifable, liste: ListeTarif | null): number | null {
  const ids = ligne.optionIds ?? [];
  if (ids.length === 0) return prixUnitaire(produit, liste);
  const r = prixAvecOptions(produit, ids, liste);
  return r.ok ? r.valeur : null;
}

export interface Retarification<L> {
  lignes: L[];
  recalculees: number;
  conservees: number;
  /** "Tarif « … » appliqué" when a line was recalculated or kept; null otherwise. */
  avis: Avis | null;
}

/**
 * Re-prices the cart for a new list: packaging lines and lines of unknown products stay; a line
 * whose price differs from the one the previous list gives was set by hand and stays.
 */
export function retarifer<L extends LigneTarifable>(
  lignes: readonly L[],
  produits: ReadonlyMap<string, ProduitCatalogue>,
  ancienne: ListeTarif | null,
  nouvelle: ListeTarif | null,
): Retarification<L> {
  let recalculees = 0;
  let conservees = 0;
  const resultat = lignes.map((ligne) => {
    const produit = produits.get(ligne.productId);
    if (ligne.packagingId || !produit) return ligne;
    const avant = prixDeLigne(produit, ligne, ancienne);
    if (avant === null || avant !== ligne.unitPrice) {
      conservees += 1;
      return ligne;
    }
    const apres = prixDeLigne(produit, ligne, nouvelle);
    if (apres === null || apres === ligne.unitPrice) return ligne;
    recalculees += 1;
    return { ...ligne, unitPrice: apres };
  });
  const parties: string[] = [];
  if (recalculees > 0) parties.push(`${recalculees} ligne(s) recalculée(s)`);
  if (conservees > 0) parties.push(`${conservees} prix saisi(s) à la main conservé(s)`);
  const avis: Avis | null =
    parties.length === 0
      ? null
      : { ton: 'info', titre: `Tarif « ${nouvelle?.name ?? 'Sans tarif'} » appliqué`, detail: parties.join(', ') };
  return { lignes: resultat, recalculees, conservees, avis };
}
