// Which tiles the home offers: the tile's window must exist on this till (or the tile acts without
// one), its module and the business's home flag must be on, and the user's role must hold its right.

import type { ReglagesEspace } from '../../regles/espace/reglages';
import { aLeDroit, type Espace } from '../racine/espace';

/** Tiles that act at once, or show without a window. */
export const TUILES_SANS_FENETRE = new Set(['tiroir', 'verrou', 'web', 'horloge']);

const DROITS: Readonly<Record<string, string>> = {
  controle: 'settings.pos.manage',
  produits: 'products.read',
  web: 'products.read',
  stock: 'stock.read',
  inventaire: 'stock.adjust',
  reception: 'supplies.create',
};

export function tuileDisponible(id: string, espace: Espace, reglages: ReglagesEspace, fenetreExiste: (id: string) => boolean): boolean {
  if (!TUILES_SANS_FENETRE.has(id) && !fenetreExiste(id)) return false;
  const droit = DROITS[id];
  if (droit && !aLeDroit(espace, droit)) return false;
  const { modules, accueil } = reglages;
  if (id === 'salle') return modules.restauration && accueil.salle;
  if (id === 'passe') return modules.restauration && accueil.passe;
  if (id === 'reception') return accueil.reception;
  if (id === 'clients') return modules.clients;
  return true;
}

/** The tiles switched off for the whole business, for the editor's note. */
export function tuilesFermees(reglages: ReglagesEspace): string[] {
  const { accueil } = reglages;
  return (['salle', 'passe', 'reception'] as const).filter((id) => !accueil[id]);
}
