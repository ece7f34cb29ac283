// The three tiles that act without a window: the drawer, the lock, the maker's web site.

import { ouvrir } from '../../pont/pont';
import { ouvrirTiroir as envoyerAuTiroir } from '../impression/impression';
import { messageDe } from '../donnees/joignable';
import { pageDuSite } from '../hote/config';
import { annoncer } from '../composants/avis';
import { verrouiller } from '../verrou/actions';
import { ouvrirFenetre } from './fenetres';
import { FENETRES } from '../fenetres/registre';

export async function ouvrirTiroir(): Promise<void> {
  try {
    await envoyerAuTiroir();
    annoncer({ ton: 'succes', titre: 'Tiroir ouvert' });
  } catch (e) {
    annoncer({ ton: 'erreur', titre: 'Tiroir non ouvert', detail: `${messageDe(e)} Le tiroir se règle dans la fenêtre Imprimante.` });
  }
}

export async function ouvrirQuillmarkWeb(): Promise<void> {
  try {
    await ouvrir(pageDuSite('/dashboard'));
  } catch (e) {
    annoncer({ ton: 'erreur', titre: 'Quillmark web non ouvert', detail: messageDe(e) });
  }
}

/** What touching a tile does outside the layout editor. */
export function toucherTuile(id: string): void {
  if (id === 'tiroir') void ouvrirTiroir();
  else if (id === 'verrou') void verrouiller();
  else if (id === 'web') void ouvrirQuillmarkWeb();
  else if (FENETRES[id]) ouvrirFenetre(id);
}
