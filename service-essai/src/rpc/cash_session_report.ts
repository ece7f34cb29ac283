// The Z report of a cash session, computed from its sales.
import type { Base, Ligne } from '../base.ts';
import { refus } from '../erreurs.ts';
import { visible, type Appelant } from '../portee.ts';
import { arrondi, type Fonction } from './outils.ts';

export function sessionVisible(b: Base, qui: Appelant, id: unknown): Ligne {
  const s = b.trouver('cash_register_sessions', (l) => l.id === id && visible(b, b.table('cash_register_sessions'), l, qui));
  if (!s) throw refus('Caisse introuvable.');
  return s;
}

export function rapport(b: Base, session: Ligne) {
  const ventes = b.filtrer('pos_sales', (v) => v.session_id === session.id);
  const encaissees = ventes.filter((v) => v.status === 'completed');
  const annulees = ventes.filter((v) => v.status === 'voided');
  const parMoyen = { cash: 0, mobile_money: 0, card: 0, credit: 0 } as Record<string, number>;
  for (const v of encaissees) parMoyen[v.payment_method as string] = arrondi((parMoyen[v.payment_method as string] ?? 0) + Number(v.total));
  const fond = Number(session.opening_float);
  const reglements = b.filtrer('client_payments', (r) => r.session_id === session.id && r.method === 'cash' && r.cancelled_at == null);
  const attendu = arrondi(fond + parMoyen.cash + reglements.reduce((s, r) => s + Number(r.amount), 0));
  const compte = session.closing_counted == null ? null : Number(session.closing_counted);
  return {
    opening_float: fond,
    cash_sales: parMoyen.cash,
    expected_cash: attendu,
    counted_cash: compte,
    variance: compte === null ? null : arrondi(compte - attendu),
    sales_total: arrondi(encaissees.reduce((s, v) => s + Number(v.total), 0)),
    sales_count: encaissees.length,
    voided_count: annulees.length,
    voided_total: arrondi(annulees.reduce((s, v) => s + Number(v.total), 0)),
    by_payment_method: parMoyen,
  };
}

export const cash_session_report: Fonction = {
  parametres: { p_session_id: 'uuid' },
  executer: (ctx, a) => rapport(ctx.base, sessionVisible(ctx.base, ctx.qui, a.p_session_id)),
};
