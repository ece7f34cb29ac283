// While the service is known to be away, a health probe every 30 s (and at once when the browser
// says it is back online) tells the till when to go back to the service.

import { sonder } from '../donnees/joignable';
import { INTERVALLE_SONDE_MS, navigateurEnLigne, serviceJoignable } from './reseau';

export function veillerService(): void {
  const essayer = () => {
    if (navigateurEnLigne.value && !serviceJoignable.value) void sonder();
  };
  setInterval(essayer, INTERVALLE_SONDE_MS);
  window.addEventListener('online', essayer);
}
