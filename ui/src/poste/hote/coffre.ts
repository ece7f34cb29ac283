// Where the hosted client keeps its session. In the shell: the station's session vault, reached by
// coffre_lire / coffre_ecrire / coffre_effacer; outside it: the browser's local storage. A session
// left in local storage by an older version is moved into the vault the first time it is read.

import { dansCoquille, invoke } from '../../pont/pont';
import { effacerLocal, ecrireLocal, lireLocal } from '../../commun/stockage';

export const CLE_SESSION = 'quillmark-poste-session';

export interface StockageSession {
  getItem(cle: string): Promise<string | null>;
  setItem(cle: string, valeur: string): Promise<void>;
  removeItem(cle: string): Promise<void>;
}

export const adaptateurCoffre: StockageSession = {
  async getItem(cle) {
    const valeur = await invoke('coffre_lire', { cle });
    if (valeur !== null) return valeur;
    const ancienne = lireLocal(cle);
    if (ancienne === null) return null;
    await invoke('coffre_ecrire', { cle, valeur: ancienne });
    effacerLocal(cle);
    return ancienne;
  },
  async setItem(cle, valeur) {
    await invoke('coffre_ecrire', { cle, valeur });
  },
  async removeItem(cle) {
    await invoke('coffre_effacer', { cle });
    effacerLocal(cle);
  },
};

export const stockageNavigateur: StockageSession = {
  getItem: async (cle) => lireLocal(cle),
  setItem: async (cle, valeur) => ecrireLocal(cle, valeur),
  removeItem: async (cle) => effacerLocal(cle),
};

export function stockageSession(): StockageSession {
  return dansCoquille() ? adaptateurCoffre : stockageNavigateur;
}

/** Reads the stored session text directly (start-up without network). */
export function lireSessionStockee(): Promise<string | null> {
  return stockageSession().getItem(CLE_SESSION);
}
