// Removes a product's line from an open count.
import type { Fonction } from './outils.ts';
import { comptageOuvert } from './comptage.ts';

export const delete_stock_count_line: Fonction = {
  parametres: { p_count_id: 'uuid', p_product_id: 'uuid' },
  executer(ctx, a) {
    const { comptage } = comptageOuvert(ctx, a.p_count_id);
    const ligne = ctx.base.trouver('stock_count_lines', (l) => l.count_id === comptage.id && l.product_id === a.p_product_id);
    if (ligne) ctx.base.supprimer('stock_count_lines', ligne);
    return null;
  },
};
