// Closes a cash session: freezes the counted amount, the expected cash and the variance.
import { ErreurService, refus } from '../erreurs.ts';
import { arrondi, texteFacultatif, utilisateur, type Fonction } from './outils.ts';
import { rapport, sessionVisible } from './cash_session_report.ts';

const RESPONSABLES = ['owner', 'admin', 'manager'];

export const close_cash_session: Fonction = {
  parametres: { p_session_id: 'uuid', p_counted: 'numeric?', p_note: 'text?' },
  executer(ctx, a) {
    const uid = utilisateur(ctx);
    const b = ctx.base;
    const session = sessionVisible(b, ctx.qui, a.p_session_id);
    const role = session.organization_id ? ctx.qui.roles.get(session.organization_id as string) : null;
    if (session.user_id !== uid && !RESPONSABLES.includes(role ?? '')) {
      throw new ErreurService('42501', "Seul le caissier de cette caisse ou un responsable peut la clôturer.", 403);
    }
    if (session.status !== 'open') throw refus('Cette caisse est déjà clôturée.');
    const compte = a.p_counted == null ? null : arrondi(a.p_counted as number);
    if (compte !== null && compte < 0) throw refus('Le montant compté ne peut pas être négatif.');
    const totaux = rapport(b, { ...session, closing_counted: compte });
    b.modifier('cash_register_sessions', session, {
      status: 'closed', closed_at: ctx.base.horloge.iso(), closing_counted: compte,
      expected_cash: totaux.expected_cash, variance: totaux.variance, totals: totaux, note: texteFacultatif(a.p_note),
    });
  },
};
