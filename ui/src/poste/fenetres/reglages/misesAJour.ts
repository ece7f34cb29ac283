// The settings window's "Mises à jour" section: the station's version, checking by hand, and the
// installation a user asks for, after a confirmation that counts the sales waiting on the station.

import { signal } from '@preact/signals';
import { version } from '../../../pont/pont';
import { texteConfirmation, texteEchecInstallation, texteTelechargement } from '../../../regles/maj/maj';
import { installerMiseAJour, miseAJour, rechercherMiseAJour } from '../../accueil/miseAJour';
import { utilisateur } from '../../connexion/session';
import { messageDe } from '../../donnees/joignable';
import { compterParEspace } from '../../donnees/file';

export const versionPoste = signal<string | null>(null);
export const confirmation = signal<{ version: string; texte: string } | null>(null);
export const progression = signal<string | null>(null);
export const echecInstallation = signal<string | null>(null);

export async function lireVersionPoste(): Promise<void> {
  versionPoste.value = await version();
}

export async function rechercherAMain(): Promise<void> {
  echecInstallation.value = null;
  await rechercherMiseAJour('manuel').catch(() => {
    // The section shows the check's error.
  });
}

async function ventesEnAttente(): Promise<number> {
  const user = utilisateur.peek();
  if (!user) return 0;
  try {
    return (await compterParEspace(user.id)).reduce((n, [, c]) => n + c, 0);
  } catch {
    return 0;
  }
}

export async function demanderInstallation(): Promise<void> {
  const m = miseAJour.peek();
  if (!m) return;
  confirmation.value = { version: m.version, texte: texteConfirmation(await ventesEnAttente()) };
}

export function plusTard(): void {
  confirmation.value = null;
}

export async function installerMaintenant(): Promise<void> {
  const c = confirmation.peek();
  if (!c || progression.peek() !== null) return;
  confirmation.value = null;
  echecInstallation.value = null;
  try {
    await installerMiseAJour(c.version, (t) => {
      progression.value = texteTelechargement(t);
    });
  } catch (e) {
    // The station keeps running its version; on success it restarts and this page goes with it.
    progression.value = null;
    echecInstallation.value = texteEchecInstallation(messageDe(e), versionPoste.peek());
  }
}
