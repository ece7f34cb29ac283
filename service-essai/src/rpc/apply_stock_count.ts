// Applies a count: each counted product's stock is set to the counted quantity. When the stock of
// some product moved since it was counted (a sale, a receipt) and the caller did not accept that
// product, nothing is applied and the divergent lines are answered instead.
import { nombre, mouvementStock, uuid, type Fonction } from './outils.ts';
import { comptageOuvert } from './comptage.ts';
import { millieme, quantiteEn } from './outils_stock.ts';
import { refus } from '../erreurs.ts';

export const apply_stock_count: Fonction = {
  parametres: { p_count_id: 'uuid', p_produits_acceptes: 'jsonb?' },
  executer(ctx, a) {
    const { comptage, e } = comptageOuvert(ctx, a.p_count_id);
    const b = ctx.base;
    const acceptes = new Set((Array.isArray(a.p_produits_acceptes) ? a.p_produits_acceptes : []).map((x) => uuid(x)));
    const lignes = b.filtrer('stock_count_lines', (l) => l.count_id === comptage.id);
    if (lignes.length === 0) throw refus('Aucune ligne comptée à appliquer.');
    const entrepot = (comptage.warehouse_id as string | null) ?? null;
    const divergences = lignes
      .map((l) => ({ l, actuel: quantiteEn(b, e, l.product_id as string, entrepot) }))
      .filter(({ l, actuel }) => actuel !== nombre(l.theoretical_quantity) && !acceptes.has(l.product_id as string));
    if (divergences.length > 0) {
      return {
        status: 'divergence',
        lignes: divergences.map(({ l, actuel }) => ({ product_id: l.product_id, theorique: l.theoretical_quantity, actuel, compte: l.counted_quantity })),
      };
    }
    for (const l of lignes) {
      const ecart = millieme(nombre(l.counted_quantity) - quantiteEn(b, e, l.product_id as string, entrepot));
      if (ecart !== 0) mouvementStock(b, e, l.product_id as string, entrepot, ecart, 'inventory', comptage.id as string);
    }
    b.modifier('stock_counts', comptage, { status: 'applied', closed_at: ctx.base.horloge.iso() });
    return { status: 'applied', lignes: lignes.length };
  },
};
