// The signed-in account as the till knows it: the current session's user, the display name, the
// station roster, and what follows every sign-in (the cashier is recorded on the station).

import { signal } from '@preact/signals';
import type { Session, User } from '@supabase/supabase-js';
import { lireProfil } from '../donnees/profils';
import { invoke, type CaissierConnu } from '../../pont/pont';
import { CLE_SESSION } from '../hote/coffre';

export const utilisateur = signal<User | null>(null);
/** Name from the profile, once read. */
export const nomProfil = signal<string | null>(null);

export function idMinuscule(u: { id: string }): string {
  return u.id.toLowerCase();
}

/** Vault key of a cashier's own copy of their session. */
export function cleCopie(userId: string): string {
  return `${CLE_SESSION}-c-${userId.toLowerCase()}`;
}

export function nomAffiche(nom: string | null | undefined, email: string | null | undefined): string {
  for (const v of [nom, email]) {
    const t = (v ?? '').trim();
    if (t !== '') return t;
  }
  return 'Caissier';
}

/** A stored session read without the client: accepted with a string user id and refresh token. */
export function sessionDepuisTexte(texte: string | null): Session | null {
  if (texte === null) return null;
  try {
    const s = JSON.parse(texte) as { user?: { id?: unknown }; refresh_token?: unknown };
    if (typeof s?.user?.id === 'string' && typeof s.refresh_token === 'string') return s as unknown as Session;
  } catch {
    // not a session
  }
  return null;
}

/** The station roster; empty outside the shell. A failure rejects with the station's text. */
export async function lireCaissiers(): Promise<CaissierConnu[]> {
  return invoke('caissiers_lister');
}

export async function lireNomProfil(userId: string): Promise<string | null> {
  return (await lireProfil(userId))?.fullName ?? null;
}

/** After every account sign-in: read the profile name and record the cashier (errors ignored). */
export async function enregistrerCaissier(user: User): Promise<void> {
  const nom = await lireNomProfil(user.id);
  nomProfil.value = nom;
  try {
    await invoke('caissier_connecte', { userId: idMinuscule(user), nom: nomAffiche(nom, user.email) });
  } catch {
    // The roster is a convenience; the sign-in itself succeeded.
  }
}
