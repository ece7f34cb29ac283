// Cancels a recorded sale: it leaves the session's takings and its stock comes back.
import { ErreurService, refus } from '../erreurs.ts';
import { visible } from '../portee.ts';
import { espace, mouvementStock, texteFacultatif, type Fonction } from './outils.ts';

export const void_pos_sale: Fonction = {
  parametres: { p_sale_id: 'uuid', p_reason: 'text?' },
  executer(ctx, a) {
    const b = ctx.base;
    const vente = b.trouver('pos_sales', (v) => v.id === a.p_sale_id && visible(b, b.table('pos_sales'), v, ctx.qui));
    if (!vente) throw refus('Vente introuvable.');
    const e = espace(ctx, vente.organization_id);
    if (e.role === 'cashier') {
      const reglages = b.trouver('pos_settings', (r) => r.organization_id === e.org && r.user_id == null);
      if (reglages?.cashier_can_void !== true) throw new ErreurService('42501', "Vous n'avez pas le droit d'annuler un ticket.", 403);
    }
    if (vente.status !== 'completed') throw refus('Cette vente est déjà annulée.');
    b.modifier('pos_sales', vente, {
      status: 'voided', voided_at: ctx.base.horloge.iso(), voided_by: e.userId, void_reason: texteFacultatif(a.p_reason),
    });
    for (const m of b.filtrer('stock_movements', (m) => m.reference_id === vente.id && m.kind === 'sale')) {
      mouvementStock(b, { ...e, userId: vente.user_id as string }, m.product_id as string, (m.warehouse_id as string) ?? null, -Number(m.quantity), 'void', vente.id as string);
    }
  },
};
