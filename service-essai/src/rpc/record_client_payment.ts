// A payment received from a client towards their account.
import { refus } from '../erreurs.ts';
import { arrondi, colonnesEspace, dansEspace, espace, nombre, texte, texteFacultatif, uuid, type Fonction } from './outils.ts';

const MOYENS = ['cash', 'mobile_money', 'card', 'transfer'];

export const record_client_payment: Fonction = {
  parametres: { p_client_id: 'requis', p_amount: 'requis', p_method: 'requis', p_note: 'optionnel', p_org: 'optionnel' },
  executer(ctx, a) {
    const e = espace(ctx, a.p_org);
    const id = uuid(a.p_client_id, 'p_client_id');
    const client = ctx.base.trouver('clients', (c) => dansEspace(e)(c) && c.id === id);
    if (!client) throw refus('Client introuvable.');
    const montant = arrondi(nombre(a.p_amount, 'p_amount'));
    if (montant <= 0) throw refus('Le montant doit être positif.');
    const moyen = texte(a.p_method, 'p_method');
    if (!MOYENS.includes(moyen)) throw refus('Moyen de paiement inconnu.');
    ctx.base.inserer('client_payments', {
      ...colonnesEspace(e), client_id: id, amount: montant, method: moyen, note: texteFacultatif(a.p_note), created_by: e.userId,
    });
  },
};
