// Where the hosted client keeps its session. In the shell: the station's session vault, reached by
// coffre_lire / coffre_ecrire / coffre_effacer, which outside the station answer from the browser's
// local storage. A session
// left in local storage by an older version is moved into the vault the first time it is read.

import { invoke } from '../../pont/pont';
import { effacerLocal, lireLocal } from '../../commun/stockage';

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

export function stockageSession(): StockageSession {
  return adaptateurCoffre;
}

/** Reads the stored session text directly (start-up without network). */
export function lireSessionStockee(): Promise<string | null> {
  return stockageSession().getItem(CLE_SESSION);
}
