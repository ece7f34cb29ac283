// A payment received from a client towards their account.
import { refus } from '../erreurs.ts';
import { arrondi, colonnesEspace, dansEspace, espace, texteFacultatif, type Fonction } from './outils.ts';

const MOYENS = ['cash', 'mobile_money', 'card', 'transfer'];

export const record_client_payment: Fonction = {
  parametres: { p_client_id: 'uuid', p_amount: 'numeric', p_method: 'text', p_note: 'text?', p_org: 'uuid?' },
  executer(ctx, a) {
    const e = espace(ctx, a.p_org);
    const id = a.p_client_id;
    const client = ctx.base.trouver('clients', (c) => dansEspace(e)(c) && c.id === id);
    if (!client) throw refus('Client introuvable.');
    const montant = arrondi(Number(a.p_amount));
    if (!(montant > 0)) throw refus('Le montant doit être positif.');
    const moyen = String(a.p_method);
    if (!MOYENS.includes(moyen)) throw refus('Moyen de paiement inconnu.');
    // Cash taken at a till goes into that till's drawer: its session counts it in the expected cash.
    const session = moyen === 'cash'
      ? ctx.base.trouver('cash_register_sessions', (s) => dansEspace(e)(s) && s.user_id === e.userId && s.status === 'open')
      : undefined;
    ctx.base.inserer('client_payments', {
      ...colonnesEspace(e), client_id: id, session_id: session?.id ?? null, amount: montant, method: moyen, note: texteFacultatif(a.p_note), created_by: e.userId,
    });
  },
};
