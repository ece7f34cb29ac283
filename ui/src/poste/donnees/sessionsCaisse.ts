// The cashier's open cash session (`cash_register_sessions`) and its opening (`open_cash_session`).

import { hote } from '../hote/client';
import type { Espace } from '../racine/espace';
import { arrondir2 } from '../../regles/commun/montants';
import { exiger } from './joignable';
import { argumentOrg, limiterA } from './portee';
import { nombreSouple, objet } from './nombres';
import { signaler } from './changements';

export interface SessionCaisse {
  id: string;
  code: string;
  warehouseId: string | null;
  warehouseName: string | null;
  openingFloat: number;
  saleCount: number;
  openedAt: string;
}

export const FOND_NEGATIF = 'Le fond de caisse ne peut pas être négatif.';

/** A session row (or a stored one); null when it is not one. */
export function lireSessionCaisse(x: unknown): SessionCaisse | null {
  const s = objet(x);
  if (typeof s.id !== 'string' || s.id === '') return null;
  const entrepot = objet(s.warehouse);
  return {
    id: s.id,
    code: typeof s.code === 'string' ? s.code : '',
    warehouseId: typeof (s.warehouse_id ?? s.warehouseId) === 'string' ? String(s.warehouse_id ?? s.warehouseId) : null,
    warehouseName: typeof entrepot.name === 'string' ? entrepot.name : typeof s.warehouseName === 'string' ? s.warehouseName : null,
    openingFloat: nombreSouple(s.opening_float ?? s.openingFloat, 0),
    saleCount: nombreSouple(s.sale_count ?? s.saleCount, 0),
    openedAt: typeof (s.opened_at ?? s.openedAt) === 'string' ? String(s.opened_at ?? s.openedAt) : '',
  };
}

/** The user's open session in the workspace, or null; rejects with the service's message. */
export async function lireSessionOuverte(espace: Espace, userId: string): Promise<SessionCaisse | null> {
  const ligne = await exiger(
    limiterA(
      hote()
        .from('cash_register_sessions')
        .select('id, code, warehouse_id, opening_float, sale_count, opened_at, warehouse:warehouses(name)'),
      espace,
    )
      .eq('user_id', userId)
      .eq('status', 'open')
      .limit(1)
      .maybeSingle(),
  );
  return lireSessionCaisse(ligne);
}

export async function ouvrirSessionCaisse(espace: Espace, fond: number): Promise<void> {
  if (!(fond >= 0)) throw new Error(FOND_NEGATIF);
  await exiger(hote().rpc('open_cash_session', { ...argumentOrg(espace), p_opening_float: arrondir2(fond) }));
  signaler('ouvertureCaisse');
}
