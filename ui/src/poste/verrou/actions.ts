// Locking the till and unlocking it by PIN (the lock screen's actions).

import { capacites, invoke, journaliser } from '../../pont/pont';
import { arreterRafraichissement } from '../donnees/authentification';
import { relireRoster } from '../racine/demarrage';
import { nomAffiche, nomProfil, utilisateur, idMinuscule } from '../connexion/session';
import { changerDeCaissier, issueVerdict, modeVerrou, verifierPin, type IssuePin } from './verrou';

/** "Changer de caissier": locks with the PIN pad, or asks for a PIN first when there is none. */
export async function verrouiller(): Promise<void> {
  const user = utilisateur.value;
  if (!user) return;
  const id = idMinuscule(user);
  let roster = await relireRoster();
  if (capacites().caissiers && !roster.some((c) => c.userId.toLowerCase() === id)) {
    try {
      await invoke('caissier_connecte', { userId: id, nom: nomAffiche(nomProfil.value, user.email) });
      roster = await relireRoster();
    } catch {
      // The lock still works; PIN creation will say what fails.
    }
  }
  journaliser.info(`poste verrouillé par ${id}`);
  const moi = roster.find((c) => c.userId.toLowerCase() === id);
  modeVerrou.value = moi?.aUnPin ? 'verrouille' : 'creation';
}

/** Checks a PIN and acts on the verdict; answers what the screen must show. */
export async function deverrouiller(cible: string, pin: string): Promise<IssuePin> {
  const courant = utilisateur.value ? idMinuscule(utilisateur.value) : null;
  let issue: IssuePin;
  try {
    issue = issueVerdict(await verifierPin(cible, pin), cible, courant);
  } catch (e) {
    return { type: 'erreur', message: e instanceof Error ? e.message : String(e) };
  }
  if (issue.type === 'ouvrir') {
    journaliser.info(`poste déverrouillé par ${cible.toLowerCase()}`);
    modeVerrou.value = 'ouvert';
  } else if (issue.type === 'changer') {
    try {
      await changerDeCaissier(cible, courant, {
        arreterRafraichissement,
        recharger: () => window.location.reload(),
      });
    } catch (e) {
      return { type: 'erreur', message: e instanceof Error ? e.message : String(e) };
    }
  }
  return issue;
}
