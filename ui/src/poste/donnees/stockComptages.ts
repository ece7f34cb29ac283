// Stock counts: the open count of the space and its lines, opening, saving and removing a line,
// applying (with the products accepted despite a divergence) and abandoning.

import { hote } from '../hote/client';
import type { Espace } from '../racine/espace';
import { lireComptage, lireLigneComptage, lireResultatComptage, type Comptage, type LigneComptage, type ResultatComptage } from '../../regles/stock/comptage';
import { exiger } from './joignable';
import { argumentOrg, limiterA } from './portee';
import { signaler } from './changements';

/** The open count of the space (at most one) with its lines, newest counted first. */
export async function lireComptageOuvert(espace: Espace): Promise<{ comptage: Comptage; lignes: LigneComptage[] } | null> {
  const ligne = await exiger(
    limiterA(hote().from('stock_counts').select('id, label, warehouse_id, category_id, organization_id, opened_at, status, warehouses(name)'), espace)
      .eq('status', 'open')
      .order('opened_at')
      .limit(1)
      .maybeSingle(),
  );
  const comptage = lireComptage(ligne);
  if (!comptage) return null;
  const lignes = await exiger(
    hote()
      .from('stock_count_lines')
      .select('product_id, theoretical_quantity, counted_quantity, products(name, unit, unit_price)')
      .eq('count_id', comptage.id)
      .order('counted_at', { ascending: false }),
  );
  return { comptage, lignes: (lignes ?? []).map(lireLigneComptage).filter((l): l is LigneComptage => l !== null) };
}

export async function ouvrirComptage(espace: Espace, entrepot: string | null, libelle: string): Promise<void> {
  if (espace.kind === 'org' && !entrepot) throw new Error("Choisissez l'entrepôt à compter.");
  const l = libelle.trim();
  await exiger(
    hote().rpc('open_stock_count', { ...argumentOrg(espace), ...(espace.kind === 'org' ? { p_warehouse_id: entrepot } : {}), ...(l ? { p_label: l } : {}) }),
  );
}

export async function enregistrerLigne(comptage: string, productId: string, compte: number): Promise<void> {
  if (!(compte >= 0)) throw new Error('La quantité ne peut pas être négative.');
  await exiger(hote().rpc('save_stock_count_line', { p_count_id: comptage, p_product_id: productId, p_counted: compte }));
}

export async function retirerLigne(comptage: string, productId: string): Promise<void> {
  await exiger(hote().rpc('delete_stock_count_line', { p_count_id: comptage, p_product_id: productId }));
}

export async function appliquerComptage(comptage: string, acceptes: readonly string[]): Promise<ResultatComptage> {
  const r = await exiger(hote().rpc('apply_stock_count', { p_count_id: comptage, p_produits_acceptes: [...acceptes] }));
  signaler('comptage');
  return lireResultatComptage(r);
}

export async function abandonnerComptage(comptage: string): Promise<void> {
  await exiger(hote().rpc('cancel_stock_count', { p_count_id: comptage }));
}
