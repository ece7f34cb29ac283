// The till page's root state: one state at a time, the user's workspaces, the current one, and the
// station's roster of cashiers. Only `racine/` changes them; screens read them.
//
//   demarrage --session question answered--> connexion | espaces | maintenance | bloque
//                                             | ouverture | caissiere | poste

import { signal } from '@preact/signals';
import type { CaissierConnu } from '../../pont/pont';
import type { VerdictPoste } from '../donnees/signalement';
import type { Espace } from './espace';

export type EtatRacine =
  | { nom: 'demarrage' }
  | { nom: 'connexion'; avecCaissiers: boolean }
  | { nom: 'espaces'; erreur: string | null }
  | { nom: 'maintenance'; message: string }
  | { nom: 'bloque'; verdict: Extract<VerdictPoste, { statut: 'revoque' | 'mise_a_jour' }> }
  | { nom: 'ouverture' }
  | { nom: 'caissiere' }
  | { nom: 'poste' };

export const etat = signal<EtatRacine>({ nom: 'demarrage' });
export const espaces = signal<Espace[]>([]);
export const espaceCourant = signal<Espace | null>(null);
export const roster = signal<CaissierConnu[]>([]);

export const CLE_ACCUEILLIE = (userId: string) => `quillmark-poste:caissiere-accueillie:${userId.toLowerCase()}`;

/**
 * A run that a newer run makes stale: `commencer()` answers a check that stays true only while no
 * later run has started (a later sign-in event wins over an older start-up, for instance).
 */
export function courses(): { commencer(): () => boolean; annuler(): void } {
  let numero = 0;
  return {
    commencer() {
      const n = ++numero;
      return () => n === numero;
    },
    annuler() {
      numero++;
    },
  };
}
