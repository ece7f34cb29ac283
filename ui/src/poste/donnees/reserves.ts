// Quantities already served at tables and not yet paid (`resto_reserved_quantities`); a failed
// read counts nothing reserved.

import { hote } from '../hote/client';
import type { Espace } from '../racine/espace';
import { appeler } from './joignable';
import { argumentOrg } from './portee';
import { nombreSouple, objet } from './nombres';

export async function lireQuantitesReservees(espace: Espace, entrepot: string | null): Promise<Map<string, number>> {
  const args: Record<string, unknown> = { ...argumentOrg(espace) };
  if (entrepot) args.p_warehouse = entrepot;
  const { data, error } = await appeler(hote().rpc('resto_reserved_quantities', args));
  const reserves = new Map<string, number>();
  if (error || !Array.isArray(data)) return reserves;
  for (const x of data) {
    const r = objet(x);
    if (typeof r.product_id === 'string') reserves.set(r.product_id, nombreSouple(r.reserved, 0));
  }
  return reserves;
}
