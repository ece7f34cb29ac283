// Cancels a client payment; it stays in the history, marked cancelled.
import { ErreurService, refus } from '../erreurs.ts';
import { visible } from '../portee.ts';
import { espace, texteFacultatif, type Fonction } from './outils.ts';

export const cancel_client_payment: Fonction = {
  parametres: { p_payment_id: 'uuid', p_reason: 'text?' },
  executer(ctx, a) {
    const b = ctx.base;
    const reglement = b.trouver('client_payments', (p) => p.id === a.p_payment_id && visible(b, b.table('client_payments'), p, ctx.qui));
    if (!reglement) throw refus('Règlement introuvable.');
    const e = espace(ctx, reglement.organization_id);
    if (e.org && !['owner', 'admin', 'manager', 'sales'].includes(e.role ?? '')) {
      throw new ErreurService('42501', "Vous n'avez pas le droit d'annuler un règlement.", 403);
    }
    if (reglement.cancelled_at != null) throw refus('Ce règlement est déjà annulé.');
    b.modifier('client_payments', reglement, {
      cancelled_at: ctx.base.horloge.iso(), cancelled_by: e.userId, cancel_reason: texteFacultatif(a.p_reason),
    });
  },
};
