// The workspace's clients with what they owe: completed credit sales minus the payments that were
// not cancelled (`clients`, `pos_sales`, `client_payments`).

import { hote } from '../hote/client';
import type { Espace } from '../racine/espace';
import { arrondir2 } from '../../regles/commun/montants';
import { exiger } from './joignable';
import { limiterA } from './portee';
import { nombreSouple, objet } from './nombres';

export interface ClientVente {
  id: string;
  name: string;
  phone: string | null;
  /** Balance owed. */
  solde: number;
  /** Credit limit, or null for none. */
  limite: number | null;
}

/** Balances per client from the rows read. */
export function soldesClients(clients: unknown, ventes: unknown, paiements: unknown): ClientVente[] {
  const du = new Map<string, number>();
  const regle = new Map<string, number>();
  const cumuler = (m: Map<string, number>, id: unknown, montant: unknown) => {
    if (typeof id === 'string') m.set(id, (m.get(id) ?? 0) + nombreSouple(montant, 0));
  };
  for (const v of Array.isArray(ventes) ? ventes : []) cumuler(du, objet(v).client_id, objet(v).total);
  for (const p of Array.isArray(paiements) ? paiements : []) {
    if (objet(p).cancelled_at == null) cumuler(regle, objet(p).client_id, objet(p).amount);
  }
  const resultat: ClientVente[] = [];
  for (const x of Array.isArray(clients) ? clients : []) {
    const c = objet(x);
    if (typeof c.id !== 'string' || typeof c.name !== 'string') continue;
    const limite = c.credit_limit === null || c.credit_limit === undefined ? null : nombreSouple(c.credit_limit, 0);
    resultat.push({
      id: c.id,
      name: c.name,
      phone: typeof c.phone === 'string' && c.phone.trim() !== '' ? c.phone : null,
      solde: arrondir2(arrondir2(du.get(c.id) ?? 0) - arrondir2(regle.get(c.id) ?? 0)),
      limite,
    });
  }
  return resultat;
}

/** The clients with their balances; rejects with the service's message. */
export async function lireClientsAvecSoldes(espace: Espace): Promise<ClientVente[]> {
  const [clients, ventes, paiements] = await Promise.all([
    exiger(limiterA(hote().from('clients').select('id, name, phone, credit_limit'), espace).order('name')),
    exiger(
      limiterA(hote().from('pos_sales').select('id, client_id, total, sold_at'), espace)
        .eq('payment_method', 'credit')
        .eq('status', 'completed')
        .not('client_id', 'is', null),
    ),
    exiger(limiterA(hote().from('client_payments').select('client_id, amount, pos_sale_id, cancelled_at'), espace)),
  ]);
  return soldesClients(clients, ventes, paiements);
}
