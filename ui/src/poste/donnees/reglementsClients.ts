// A client's payments: the last 20 (`client_payments`), recording one (`record_client_payment`) and
// cancelling one (`cancel_client_payment`).

import { hote } from '../hote/client';
import type { Espace } from '../racine/espace';
import { arrondir2 } from '../../regles/commun/montants';
import type { MoyenReglement, Reglement } from '../../regles/caisse/clients';
import { exiger } from './joignable';
import { argumentOrg, limiterA } from './portee';
import { nombreSouple, objet, texteOuNull } from './nombres';
import { signaler } from './changements';

export const LIMITE_REGLEMENTS = 20;
export const MONTANT_NON_POSITIF = 'Le montant doit être positif.';

export function lireReglement(x: unknown): Reglement | null {
  const r = objet(x);
  if (typeof r.id !== 'string') return null;
  return {
    id: r.id,
    amount: nombreSouple(r.amount, 0),
    method: typeof r.method === 'string' ? r.method : '',
    note: texteOuNull(r.note),
    paidAt: typeof r.paid_at === 'string' ? r.paid_at : '',
    cancelledAt: texteOuNull(r.cancelled_at),
  };
}

/** The client's last payments, newest first; rejects with the service's message. */
export async function lireReglements(espace: Espace, clientId: string): Promise<Reglement[]> {
  const lignes = await exiger(
    limiterA(hote().from('client_payments').select('id, amount, method, note, paid_at, cancelled_at'), espace)
      .eq('client_id', clientId)
      .order('paid_at', { ascending: false })
      .limit(LIMITE_REGLEMENTS),
  );
  return (Array.isArray(lignes) ? lignes : []).map(lireReglement).filter((r): r is Reglement => r !== null);
}

export async function enregistrerReglement(espace: Espace, clientId: string, montant: number, moyen: MoyenReglement, note: string): Promise<void> {
  if (!(montant > 0)) throw new Error(MONTANT_NON_POSITIF);
  const args: Record<string, unknown> = { p_client_id: clientId, p_amount: arrondir2(montant), p_method: moyen };
  if (note.trim() !== '') args.p_note = note.trim();
  await exiger(hote().rpc('record_client_payment', { ...args, ...argumentOrg(espace) }));
  signaler('paiementClient');
}

export async function annulerReglement(reglementId: string, motif: string): Promise<void> {
  const args: Record<string, unknown> = { p_payment_id: reglementId };
  if (motif.trim() !== '') args.p_reason = motif.trim();
  await exiger(hote().rpc('cancel_client_payment', args));
  signaler('paiementClient');
}
