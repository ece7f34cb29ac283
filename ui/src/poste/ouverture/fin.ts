// The wizard's last steps: the first cash session, the team invitations, and "Ouvrir le poste",
// which stores the set-up checklist, forgets the progress and opens the till on the new workspace.

import { signal } from '@preact/signals';
import { ecrireLocal } from '../../commun/stockage';
import { ouvrir } from '../../pont/pont';
import { lireMontant } from '../../regles/commun/montants';
import { cleEspaceMiseEnService } from '../../regles/ouverture/miseEnService';
import { enregistrerMiseEnService } from './modeleMiseEnService';
import { adresseWhatsApp, lienInvitation, messageWhatsApp } from '../../regles/ouverture/pret';
import { annoncer } from '../composants/avis';
import { chargerComptoir } from '../fenetres/comptoir/chargement';
import { garderEspaces } from '../donnees/espaces';
import { creerInvitation } from '../donnees/ouverture';
import { messageDe } from '../donnees/joignable';
import { FOND_NEGATIF, lireSessionOuverte, ouvrirSessionCaisse } from '../donnees/sessionsCaisse';
import { pageDuSite } from '../hote/config';
import { utilisateur } from '../connexion/session';
import { CLE_ESPACE, cleEspace } from '../racine/espace';
import { espaceCourant, espaces } from '../racine/etat';
import { evaluerEspace } from '../racine/evaluation';
import { sessionCaisse } from '../racine/contexte';
import { aller, espaceAssistant, oublierProgression, progression } from './modele';

/** The float of the session opened in the wizard, or null when it was left to the counter. */
export const fondOuvert = signal<number | null>(null);

/** Opens the first cash session; one opened meanwhile elsewhere is taken as it is. */
export async function ouvrirPremiereCaisse(fondSaisi: string): Promise<void> {
  const espace = espaceAssistant.value;
  const user = utilisateur.value;
  if (!espace || !user) return;
  const texte = fondSaisi.trim();
  const fond = texte.startsWith('-') ? -1 : lireMontant(texte);
  try {
    await ouvrirSessionCaisse(espace, fond);
  } catch (e) {
    if (messageDe(e) === FOND_NEGATIF) throw e;
    const deja = await lireSessionOuverte(espace, user.id).catch(() => null);
    if (!deja) throw new Error(`La caisse n'a pas pu être ouverte : ${messageDe(e)}`);
  }
  const session = await lireSessionOuverte(espace, user.id).catch(() => null);
  fondOuvert.value = session?.openingFloat ?? fond;
  aller('pret');
}

export function ouvrirAuComptoir(): void {
  fondOuvert.value = null;
  aller('pret');
}

// ── Invitations ──────────────────────────────────────────────────────────────────────────────────

export const lien = signal<string | null>(null);
export const erreurLien = signal<string | null>(null);
export const creationLien = signal(false);

export async function creerLien(organisationId: string): Promise<void> {
  const user = utilisateur.value;
  if (!user || creationLien.value) return;
  creationLien.value = true;
  erreurLien.value = null;
  try {
    lien.value = lienInvitation(pageDuSite(''), await creerInvitation(organisationId, user.id));
  } catch (e) {
    erreurLien.value = `Le lien n'a pas pu être créé : ${messageDe(e)}`;
  } finally {
    creationLien.value = false;
  }
}

export async function copierLien(): Promise<void> {
  if (!lien.value) return;
  try {
    await navigator.clipboard.writeText(lien.value);
    annoncer({ ton: 'succes', titre: 'Lien copié' });
  } catch {
    annoncer({ ton: 'erreur', titre: 'Copie impossible', detail: 'Sélectionnez le lien et copiez-le à la main.' });
  }
}

export async function partagerWhatsApp(commerce: string): Promise<void> {
  if (!lien.value) return;
  try {
    await ouvrir(adresseWhatsApp(messageWhatsApp(commerce, lien.value)));
  } catch (e) {
    annoncer({ ton: 'erreur', titre: 'WhatsApp non ouvert', detail: messageDe(e) });
  }
}

export function unePersonneDePlus(): void {
  lien.value = null;
  erreurLien.value = null;
}

// ── The till opens ───────────────────────────────────────────────────────────────────────────────

export async function ouvrirLePoste(maintenant = Date.now()): Promise<void> {
  const p = progression.value;
  const espace = espaceAssistant.value;
  if (!p || !espace) return;
  enregistrerMiseEnService({ espace: cleEspaceMiseEnService(espace), debut: p.debut, fin: maintenant, masquee: false });
  oublierProgression();
  lien.value = null;
  if (espace.kind === 'org') espaces.value = [espace, ...espaces.value.filter((e) => cleEspace(e) !== cleEspace(espace))];
  // Kept as a sign-in keeps it: a restart without the network opens on this workspace.
  const user = utilisateur.value;
  if (user) garderEspaces(user.id, espaces.value);
  ecrireLocal(CLE_ESPACE, cleEspace(espace));
  espaceCourant.value = espace;
  sessionCaisse.value = null;
  await evaluerEspace(espace);
  // The counter just filled, read once now: its snapshot lets the till sell from a start without
  // the network, as a counter opened after a sign-in does.
  void chargerComptoir();
}
