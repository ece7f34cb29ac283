// Opens the caller's cash session in a workspace (one open session per cashier and workspace).
import { refus } from '../erreurs.ts';
import { colonnesEspace, dansEspace, entrepotParDefaut, espace, type Fonction } from './outils.ts';

export const open_cash_session: Fonction = {
  parametres: { p_org: 'uuid?', p_opening_float: 'numeric', p_warehouse_id: 'uuid?' },
  executer(ctx, a) {
    const e = espace(ctx, a.p_org);
    const fond = a.p_opening_float as number | null;
    if (fond === null || fond < 0) throw refus('Le fond de caisse ne peut pas être négatif.');
    const dedans = dansEspace(e);
    const b = ctx.base;
    if (b.trouver('cash_register_sessions', (s) => dedans(s) && s.user_id === e.userId && s.status === 'open')) {
      throw refus('Une caisse est déjà ouverte pour vous dans cet espace.');
    }
    const rang = b.filtrer('cash_register_sessions', dedans).length + 1;
    b.inserer('cash_register_sessions', {
      ...colonnesEspace(e),
      warehouse_id: a.p_warehouse_id ?? entrepotParDefaut(b, e),
      code: `C${String(rang).padStart(4, '0')}`, status: 'open', opening_float: fond,
    });
  },
};
