// Abandons an open count: its lines stay for the record, the stock does not move.
import type { Fonction } from './outils.ts';
import { comptageOuvert } from './comptage.ts';

export const cancel_stock_count: Fonction = {
  parametres: { p_count_id: 'uuid' },
  executer(ctx, a) {
    const { comptage } = comptageOuvert(ctx, a.p_count_id);
    ctx.base.modifier('stock_counts', comptage, { status: 'cancelled', closed_at: ctx.base.horloge.iso() });
    return null;
  },
};
