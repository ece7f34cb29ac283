// The shop's stock as the stock windows read it: settings, warehouses, the active products with their
// packagings and the quantities of one warehouse (paged reads of 1 000 rows), and the correction.

import { hote } from '../hote/client';
import type { Espace } from '../racine/espace';
import { assembler, enOrdreDesNoms, lireReglagesStock, ordonnerEntrepots, quantitesParProduit, type Entrepot, type ProduitStock, type ReglagesStock } from '../../regles/stock/catalogue';
import { appeler, exiger, type Requete } from './joignable';
import { argumentOrg, limiterA } from './portee';
import { signaler } from './changements';

export const TAILLE_PAGE = 1000;

interface Pagine<T> {
  range(debut: number, fin: number): Requete<T[]>;
}

/** Reads a table by ranges of 1 000 rows until a range comes back short; any error aborts the read. */
export async function lirePagine<T>(requete: () => Pagine<T>): Promise<T[]> {
  const lignes: T[] = [];
  for (let debut = 0; ; debut += TAILLE_PAGE) {
    const page = (await exiger(requete().range(debut, debut + TAILLE_PAGE - 1))) ?? [];
    lignes.push(...page);
    if (page.length < TAILLE_PAGE) return lignes;
  }
}

/** The stock settings; a missing row or an error gives the defaults. */
export async function lireReglagesStockEspace(espace: Espace): Promise<ReglagesStock> {
  const { data, error } = await appeler(
    limiterA(
      hote()
        .from('inventory_settings')
        .select('default_warehouse_id, low_stock_threshold, consignment_duration_days, allow_negative_stock, stock_valuation_method, require_transfer_approval, expiry_alert_days'),
      espace,
      true,
    ).maybeSingle(),
  );
  return lireReglagesStock(error ? null : data);
}

/** The active warehouses of an organisation, the configured default first; none for the personal space. */
export async function lireEntrepots(espace: Espace, reglages: ReglagesStock): Promise<Entrepot[]> {
  if (espace.kind !== 'org') return [];
  const lignes = await exiger(
    hote()
      .from('warehouses')
      .select('id, name, is_default')
      .eq('organization_id', espace.organizationId)
      .eq('is_active', true)
      .order('is_default', { ascending: false })
      .order('name'),
  );
  return ordonnerEntrepots(lignes ?? [], reglages.defaultWarehouseId);
}

const COLONNES_PRODUIT =
  'id, name, unit, sku, barcode, unit_price, cost_price, average_cost, minimum_quantity, tracks_stock, tracks_lots, category_id, category:categories(name)';

/** The active products with their packagings. */
export async function lireProduitsStock(espace: Espace): Promise<ProduitStock[]> {
  const [produits, conditionnements] = await Promise.all([
    lirePagine(() => limiterA(hote().from('products').select(COLONNES_PRODUIT), espace).eq('is_active', true).order('name').order('id')),
    lirePagine(() =>
      limiterA(hote().from('product_packagings').select('id, product_id, label, content_quantity, purchase_price, sale_price, is_sellable, barcode'), espace)
        .eq('is_active', true)
        .order('position')
        .order('id'),
    ),
  ]);
  return enOrdreDesNoms(assembler(produits, conditionnements));
}

/** Quantities by product in the warehouse (organisation) or the personal space. */
export async function lireQuantites(espace: Espace, entrepot: string | null): Promise<Map<string, number>> {
  if (espace.kind === 'org' && !entrepot) return new Map();
  const lignes = await lirePagine(() => {
    const q = limiterA(hote().from('stocks').select('product_id, current_quantity'), espace);
    return (espace.kind === 'org' ? q.eq('warehouse_id', entrepot) : q).order('product_id');
  });
  return quantitesParProduit(lignes);
}

/** The current quantity of one product, read again just before a correction. */
export async function lireQuantite(espace: Espace, entrepot: string | null, productId: string): Promise<number> {
  const q = limiterA(hote().from('stocks').select('product_id, current_quantity'), espace).eq('product_id', productId);
  const lignes = await exiger(espace.kind === 'org' ? q.eq('warehouse_id', entrepot) : q);
  return quantitesParProduit(lignes ?? []).get(productId) ?? 0;
}

export async function corrigerStock(espace: Espace, entrepot: string | null, productId: string, quantite: number, note: string): Promise<void> {
  if (!(quantite >= 0)) throw new Error('La quantité ne peut pas être négative.');
  if (espace.kind === 'org' && !entrepot) throw new Error("Choisissez l'entrepôt à corriger.");
  const n = note.trim();
  await exiger(
    hote().rpc('apply_stock_correction', {
      p_product_id: productId,
      p_new_quantity: quantite,
      ...(n ? { p_note: n } : {}),
      ...argumentOrg(espace),
      ...(espace.kind === 'org' ? { p_warehouse_id: entrepot } : {}),
    }),
  );
  signaler('correctionStock');
}
