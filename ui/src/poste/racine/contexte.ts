// What the till needs of its workspace once open: the home layout, the workspace settings, the
// business name, the open cash session and the cashier's name. Read from the service when the till
// opens, kept together as snapshot "poste:{}" (version 1), and taken from that snapshot when the
// service cannot be read; read again from the service when it comes back.

import { computed, effect, signal, untracked } from '@preact/signals';
import { dispositionParDefaut, normaliserDisposition, type Disposition } from '../../regles/accueil/accueil';
import { lireReglagesEspace, nomCommerce as nomParDefaut, reglagesEspaceParDefaut, type ReglagesEspace } from '../../regles/espace/reglages';
import { estDevise, formaterMontant, type Devise } from '../../regles/commun/montants';
import type { Mise } from '../../regles/impression/tickets';
import { colonnesRouleau, reglagesImpression } from '../impression/reglages';
import { lireDisposition } from '../donnees/dispositions';
import { enregistrerInstantane, lireInstantane } from '../donnees/instantanes';
import { cleInstantane } from '../donnees/portee';
import { lireNomCommerce, lireReglages } from '../donnees/reglagesEspace';
import { lireSessionCaisse, lireSessionOuverte, type SessionCaisse } from '../donnees/sessionsCaisse';
import { nomAffiche, nomProfil, utilisateur } from '../connexion/session';
import { courses, espaceCourant, etat } from './etat';
import { enLigne } from './reseau';
import type { Espace } from './espace';

export interface InstantanePoste {
  version: 1;
  disposition: Disposition;
  reglages: ReglagesEspace;
  nomCommerce: string;
  /** The open cash session as last read, or null. */
  sessionCaisse: unknown;
  nomCaissier: string;
}

export const disposition = signal<Disposition>(dispositionParDefaut());
export const reglagesEspace = signal<ReglagesEspace>(reglagesEspaceParDefaut());
export const nomDuCommerce = signal<string>('Quillmark');
/** The till's receipt prefix as last read (counter, journal): every window shows a definitive
 *  number as the receipt prints it. */
export const prefixeTicket = signal('');
export const sessionCaisse = signal<unknown>(null);
/** The till runs on its snapshot: read again from the service when it comes back. */
export const depuisInstantane = signal(false);
/** The workspace's context has been read once (from the service or the snapshot). */
export const contexteLu = signal(false);
/** A layout change not yet saved: a read of the context must not undo it. */
export const dispositionNonEnregistree = signal(false);

// What every window reads of the workspace, from here only: a window never reaches into another's
// model for it.

/** The workspace's currency; an unknown code reads as the franc CFA. */
export const devise = computed<Devise>(() => {
  const code = reglagesEspace.value.currencyCode;
  return estDevise(code) ? code : 'XAF';
});

/** The workspace's time zone, for every time shown or printed. */
export const fuseau = computed(() => reglagesEspace.value.timezone);

/** An amount in the workspace's currency, as every window writes it. */
export const montant = (x: number): string => formaterMontant(x, devise.value);

/** The open cash session as the windows read it; null when none is open. */
export const session = computed<SessionCaisse | null>(() => lireSessionCaisse(sessionCaisse.value));

/** How tickets are laid out on this station's roll. */
export function miseEnPage(): Mise {
  return { colonnes: colonnesRouleau.value, devise: devise.value, couper: reglagesImpression.value.couper, fuseau: fuseau.value };
}

const chargements = courses();
const charge = { cle: null as string | null };

const cleDe = (espace: Espace) => `poste:${cleInstantane(espace)}`;

function lireInstantanePoste(contenu: unknown): InstantanePoste | null {
  if (typeof contenu !== 'object' || contenu === null) return null;
  const c = contenu as Partial<InstantanePoste>;
  if (c.version !== 1) return null;
  return {
    version: 1,
    disposition: normaliserDisposition(c.disposition),
    // Stored settings are already normalised; reading them again keeps an old or hand-made one sound.
    reglages: { ...lireReglagesEspace(null), ...(typeof c.reglages === 'object' && c.reglages !== null ? c.reglages : {}) },
    nomCommerce: typeof c.nomCommerce === 'string' ? c.nomCommerce : 'Quillmark',
    sessionCaisse: c.sessionCaisse ?? null,
    nomCaissier: typeof c.nomCaissier === 'string' ? c.nomCaissier : '',
  };
}

/** Saves the snapshot of the current workspace (after a read or a layout change). */
export function enregistrerContexte(): void {
  const espace = espaceCourant.value;
  const user = utilisateur.value;
  if (!espace || !user) return;
  const contenu: InstantanePoste = {
    version: 1,
    disposition: disposition.value,
    reglages: reglagesEspace.value,
    nomCommerce: nomDuCommerce.value,
    sessionCaisse: sessionCaisse.value,
    nomCaissier: nomAffiche(nomProfil.value, user.email),
  };
  enregistrerInstantane(user.id, cleDe(espace), contenu);
}

/** Reads the workspace's context, from the service or else from the snapshot. */
export async function chargerContexte(espace: Espace): Promise<void> {
  const user = utilisateur.value;
  if (!user) return;
  const encore = chargements.commencer();
  // An unsaved change belongs to the workspace it was made in.
  const cle = `${cleDe(espace)}:${user.id}`;
  if (charge.cle !== cle) {
    dispositionNonEnregistree.value = false;
    contexteLu.value = false;
  }
  charge.cle = cle;
  const [d, r, nom, session] = await Promise.all([
    lireDisposition(espace, user.id),
    lireReglages(espace),
    lireNomCommerce(espace, user.id, nomProfil.value),
    // undefined: not read (the snapshot's session stays); null: no session open.
    lireSessionOuverte(espace, user.id).catch(() => undefined),
  ]);
  if (!encore()) return;
  if (d.lue && r.lus) {
    if (!dispositionNonEnregistree.peek()) disposition.value = d.disposition;
    reglagesEspace.value = r.reglages;
    nomDuCommerce.value = nom ?? nomParDefaut(espace.kind === 'org' ? espace.nom : null);
    if (session !== undefined) sessionCaisse.value = session;
    depuisInstantane.value = false;
    contexteLu.value = true;
    enregistrerContexte();
    return;
  }
  const instantane = lireInstantanePoste(await lireInstantane(user.id, cleDe(espace)));
  if (!encore()) return;
  if (!dispositionNonEnregistree.peek()) disposition.value = instantane?.disposition ?? d.disposition;
  reglagesEspace.value = instantane?.reglages ?? r.reglages;
  nomDuCommerce.value = instantane?.nomCommerce ?? nom ?? 'Quillmark';
  sessionCaisse.value = instantane?.sessionCaisse ?? null;
  depuisInstantane.value = true;
  contexteLu.value = true;
}

/** Reads the open cash session again (after a closing, on a window's refresh). */
export async function relireSessionCaisse(apresCloture = false): Promise<void> {
  const espace = espaceCourant.value;
  const user = utilisateur.value;
  if (!espace || !user) return;
  try {
    sessionCaisse.value = await lireSessionOuverte(espace, user.id);
  } catch {
    // A session just closed must not stay open on this station: the counter then asks for a float.
    if (!apresCloture) return;
    sessionCaisse.value = null;
  }
  enregistrerContexte();
}

/** Loads the context whenever the till opens on a workspace, and again when the service returns. */
export function suivreContexte(): void {
  // Only the workspace, the root state and the network start a read; what the read itself looks
  // at (the user's name…) does not.
  effect(() => {
    const espace = espaceCourant.value;
    if (etat.value.nom !== 'poste' || !espace) return;
    untracked(() => void chargerContexte(espace));
  });
  effect(() => {
    const espace = espaceCourant.value;
    if (enLigne.value && depuisInstantane.value && espace && etat.peek().nom === 'poste') untracked(() => void chargerContexte(espace));
  });
}
