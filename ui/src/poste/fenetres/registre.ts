// The windows the home screen can open, by tile. A tile is offered only when its window is listed
// here (or when it acts without a window: `tiroir`, `verrou`, `web`, and the inert `horloge`).
// Each window lives in `fenetres/<tile>/`: a model (signals and actions) and a view.

import type { ComponentType } from 'preact';
import { Comptoir } from './comptoir/Comptoir';
import { FaceComptoir } from './comptoir/Face';
import { Reglages } from './reglages/Reglages';
import { Stock } from './stock/Stock';
import { Produits } from './produits/Produits';
import { Inventaire } from './inventaire/Inventaire';
import { Reception } from './reception/Reception';
import { Client, FaceClient } from './client/Client';
import { Imprimante } from './imprimante/Imprimante';
import { Synchro } from './synchro/Synchro';
import { FaceSynchro } from './synchro/Face';
import { Caisse } from './caisse/Caisse';
import { FaceCaisse } from './caisse/Face';
import { Journal } from './journal/Journal';
import { Clients } from './clients/Clients';
import { Controle } from './controle/Controle';
import { Salle } from './salle/Salle';
import { Passe } from './passe/Passe';

export interface Fenetre {
  /** The window's content; it stays mounted while hidden. */
  Vue: ComponentType;
  /** Optional live face of the tile, below its label, at the tile's size. */
  Face?: ComponentType<{ taille: '1x1' | '2x1' | '2x2' }>;
}

export const FENETRES: Readonly<Record<string, Fenetre>> = {
  comptoir: { Vue: Comptoir, Face: FaceComptoir },
  reglages: { Vue: Reglages },
  stock: { Vue: Stock },
  produits: { Vue: Produits },
  inventaire: { Vue: Inventaire },
  reception: { Vue: Reception },
  client: { Vue: Client, Face: FaceClient },
  imprimante: { Vue: Imprimante },
  synchro: { Vue: Synchro, Face: FaceSynchro },
  caisse: { Vue: Caisse, Face: FaceCaisse },
  journal: { Vue: Journal },
  clients: { Vue: Clients },
  controle: { Vue: Controle },
  salle: { Vue: Salle },
  passe: { Vue: Passe },
};
