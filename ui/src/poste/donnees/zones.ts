// The preparation zones of the workspace, read from the board of the pass.

import { hote } from '../hote/client';
import type { Espace } from '../racine/espace';
import { zonesDuTableau, type ZonePreparation } from '../../regles/salle/zones';
import { exiger } from './joignable';
import { argumentOrg } from './portee';

/** Rejects with the service's message when the board cannot be read. */
export async function lireZonesPreparation(espace: Espace): Promise<ZonePreparation[]> {
  return zonesDuTableau(await exiger(hote().rpc('prep_board', { ...argumentOrg(espace), p_limit: 1 })));
}
