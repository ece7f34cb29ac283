// Client accounts: the list's filter, how a balance reads, the credit limit line, the payment
// methods, the history's line and who may cancel a payment.

import { clientCorrespond } from '../commun/recherche';
import { formaterMontant, type Devise } from '../commun/montants';

export type MoyenReglement = 'cash' | 'mobile_money' | 'card' | 'transfer';
export const MOYENS_REGLEMENT: readonly MoyenReglement[] = ['cash', 'mobile_money', 'card', 'transfer'];
export const LIBELLES_REGLEMENT: Readonly<Record<MoyenReglement, string>> = {
  cash: 'Espèces',
  mobile_money: 'Mobile Money',
  card: 'Carte',
  transfer: 'Virement',
};

export interface CompteClient {
  id: string;
  name: string;
  phone: string | null;
  solde: number;
  limite: number | null;
}

export interface Reglement {
  id: string;
  amount: number;
  method: string;
  note: string | null;
  paidAt: string;
  cancelledAt: string | null;
}

/** The search (name or phone) and, with "Qui doit", only the clients who owe something. */
export function filtrerClients<C extends CompteClient>(clients: readonly C[], texte: string, quiDoit: boolean): C[] {
  return clients.filter((c) => (!quiDoit || c.solde > 0) && clientCorrespond(c, texte));
}

/** The balance in a row: owed, "Avance {}" when negative, "—" at zero. */
export function texteSolde(solde: number, devise: Devise): string {
  if (solde > 0) return formaterMontant(solde, devise);
  if (solde < 0) return `Avance ${formaterMontant(-solde, devise)}`;
  return '—';
}

/** "{limit}" and " · dépassée de {}" when the balance goes over it; null without a limit. */
export function texteLimite(c: Pick<CompteClient, 'solde' | 'limite'>, devise: Devise): string | null {
  if (c.limite === null) return null;
  const depasse = c.solde - c.limite;
  return depasse > 0 ? `${formaterMontant(c.limite, devise)} · dépassée de ${formaterMontant(depasse, devise)}` : formaterMontant(c.limite, devise);
}

const DATE_REGLEMENT = (fuseau: string) => {
  try {
    return new Intl.DateTimeFormat('fr-FR', { day: 'numeric', month: 'short', hour: '2-digit', minute: '2-digit', hourCycle: 'h23', timeZone: fuseau });
  } catch {
    return new Intl.DateTimeFormat('fr-FR', { day: 'numeric', month: 'short', hour: '2-digit', minute: '2-digit', hourCycle: 'h23', timeZone: 'UTC' });
  }
};

/** The history's detail: date (day, month, time) · method · annulé · note. */
export function detailReglement(r: Reglement, fuseau: string): string {
  const d = new Date(r.paidAt);
  const morceaux = [Number.isNaN(d.getTime()) ? '—' : DATE_REGLEMENT(fuseau).format(d)];
  morceaux.push(LIBELLES_REGLEMENT[r.method as MoyenReglement] ?? r.method);
  if (r.cancelledAt) morceaux.push('annulé');
  if (r.note?.trim()) morceaux.push(r.note.trim());
  return morceaux.join(' · ');
}

/** A payment is cancelled by the personal space's owner, or an organisation's owner, admin, manager or sales. */
export function peutAnnulerReglement(espace: { kind: 'personal' } | { kind: 'org'; role: string }): boolean {
  return espace.kind === 'personal' || ['owner', 'admin', 'manager', 'sales'].includes(espace.role);
}
