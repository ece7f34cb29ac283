// The cashier welcome's one action: done, remembered on this station for her, then the till.

import { ecrireLocal } from '../../commun/stockage';
import { CLE_ACCUEILLIE, etat } from '../racine/etat';

export function terminerAccueil(userId: string): void {
  ecrireLocal(CLE_ACCUEILLIE(userId), new Date().toISOString());
  etat.value = { nom: 'poste' };
}
