// Receives one line of a delivery note into a warehouse: by the unit (quantity and unit price) or
// by packaging (count and price of one packaging, entered as count × content units). The product's
// last cost and weighted average cost follow; a lot-tracked product needs its lot number. A known
// supplier is named by id, a new name becomes a supplier.
import type { Base, Ligne } from '../base.ts';
import { refus } from '../erreurs.ts';
import { colonnesEspace, dansEspace, espace, mouvementStock, texteFacultatif, type Espace, type Fonction } from './outils.ts';
import { entrepotAppel, exigerGestionStock, millieme, produitSuivi, quantiteEn } from './outils_stock.ts';

function fournisseur(b: Base, e: Espace, id: unknown, nom: string | null): Ligne | null {
  if (id != null) {
    const f = b.trouver('suppliers', (l) => dansEspace(e)(l) && l.id === id);
    if (!f) throw refus('Fournisseur introuvable.');
    return f;
  }
  if (!nom) return null;
  const connu = b.trouver('suppliers', (l) => dansEspace(e)(l) && String(l.name).toLowerCase() === nom.toLowerCase());
  return connu ?? b.inserer('suppliers', { ...colonnesEspace(e), name: nom });
}

/** Adds received goods to a lot of the warehouse (the same number and expiry add up). */
export function entrerLot(b: Base, e: Espace, produit: string, entrepot: string | null, numero: string, peremption: string | null, quantite: number): Ligne {
  const lot = b.trouver('lots', (l) => dansEspace(e)(l) && l.product_id === produit && (l.warehouse_id ?? null) === entrepot && l.lot_number === numero && (l.expires_on ?? null) === peremption);
  if (lot) return b.modifier('lots', lot, { quantity: millieme(Number(lot.quantity) + quantite) });
  return b.inserer('lots', { ...colonnesEspace(e), product_id: produit, warehouse_id: entrepot, lot_number: numero, expires_on: peremption, quantity: quantite });
}

/** The product's costs after an entry: last price, and the average weighted by the stock held. */
export function suivreCouts(b: Base, produit: Ligne, avant: number, quantite: number, prixUnitaire: number) {
  const stockAvant = Math.max(0, avant);
  const moyen = Number(produit.average_cost ?? produit.cost_price ?? prixUnitaire);
  const pondere = stockAvant + quantite > 0 ? (stockAvant * moyen + quantite * prixUnitaire) / (stockAvant + quantite) : prixUnitaire;
  b.modifier('products', produit, { cost_price: Math.round(prixUnitaire * 100) / 100, average_cost: Math.round(pondere * 100) / 100 });
}

export const record_supply: Fonction = {
  parametres: {
    p_product_id: 'uuid', p_quantity: 'numeric', p_unit_price: 'numeric?', p_packaging_id: 'uuid?', p_packaging_count: 'numeric?',
    p_packaging_price: 'numeric?', p_supplier_name: 'text?', p_supplier_id: 'uuid?', p_org: 'uuid?', p_warehouse_id: 'uuid?',
    p_lot_number: 'text?', p_expires_on: 'date?',
  },
  executer(ctx, a) {
    const e = espace(ctx, a.p_org);
    exigerGestionStock(e, 'Votre rôle ne permet pas de réceptionner de marchandise.');
    const b = ctx.base;
    const produit = produitSuivi(b, e, a.p_product_id);
    const entrepot = entrepotAppel(b, e, a.p_warehouse_id, "Choisissez l'entrepôt qui reçoit la marchandise.");
    let quantite: number, prixUnitaire: number, colis: Ligne | null = null;
    if (a.p_packaging_id != null) {
      colis = b.trouver('product_packagings', (k) => k.id === a.p_packaging_id && k.product_id === produit.id && k.is_active !== false) ?? null;
      if (!colis) throw refus("Ce conditionnement n'existe plus : choisissez-en un autre.");
      const contenu = Number(colis.content_quantity);
      const nombre = (a.p_packaging_count as number | null) ?? 0;
      const prix = (a.p_packaging_price as number | null) ?? 0;
      if (!(contenu > 0)) throw refus("Ce conditionnement n'a pas de contenu valide : corrigez la fiche produit.");
      if (!(nombre > 0)) throw refus(`Indiquez combien de « ${colis.label} » ont été reçus.`);
      if (!(prix > 0)) throw refus(`Le prix d'un « ${colis.label} » doit être strictement positif.`);
      quantite = millieme(nombre * contenu);
      prixUnitaire = prix / contenu;
    } else {
      quantite = a.p_quantity as number;
      if (!(quantite > 0)) throw refus('La quantité reçue doit être strictement positive.');
      if (a.p_unit_price == null) throw refus("Le prix d'achat est obligatoire.");
      prixUnitaire = a.p_unit_price as number;
      if (prixUnitaire < 0) throw refus("Le prix d'achat ne peut pas être négatif.");
    }
    const numeroLot = texteFacultatif(a.p_lot_number);
    if (produit.tracks_lots === true && !numeroLot) throw refus('Ce produit suit ses lots : indiquez le numéro de lot reçu.');
    const f = fournisseur(b, e, a.p_supplier_id, texteFacultatif(a.p_supplier_name));
    const avant = quantiteEn(b, e, produit.id as string, entrepot);
    const lot = numeroLot ? entrerLot(b, e, produit.id as string, entrepot, numeroLot, (a.p_expires_on as string | null) ?? null, quantite) : null;
    const reception = b.inserer('supplies', {
      ...colonnesEspace(e), product_id: produit.id, warehouse_id: entrepot, supplier_id: f?.id ?? null, supplier_name: f?.name ?? null,
      quantity: quantite, unit_price: Math.round(prixUnitaire * 10000) / 10000, packaging_id: colis?.id ?? null,
      packaging_count: colis ? a.p_packaging_count : null, packaging_price: colis ? a.p_packaging_price : null, lot_id: lot?.id ?? null, created_by: e.userId,
    });
    mouvementStock(b, e, produit.id as string, entrepot, quantite, 'supply', reception.id as string);
    suivreCouts(b, produit, avant, quantite, prixUnitaire);
    return null;
  },
};
