// The notification centre of one user in one workspace. Sources publish notifications; a key the
// source already published here (remembered across restarts) or one already in the centre is
// ignored; a family switched off is dropped. A new one goes to the head of the centre, unread, and
// also shows as a notice or a system notification depending on where the page is.

import { computed, effect, signal } from '@preact/signals';
import { notifier, permissionNotifications } from '../../pont/pont';
import { ecrireLocal, lireLocal } from '../../commun/stockage';
import {
  actionAvis,
  ajouterLotAuCentre,
  destination,
  familleActive,
  marquerToutLu,
  nonLues,
  notificationsSysteme,
  type EntreeCentre,
  type Notification,
  type Preferences,
} from '../../regles/accueil/notifications';
import { utilisateur } from '../connexion/session';
import { annoncer } from '../composants/avis';
import { espaceCourant } from '../racine/etat';
import type { Espace } from '../racine/espace';
import { ouvrirFenetre } from '../accueil/fenetres';
import { mot } from '../donnees/systeme';

export const CLE_PREFERENCES = 'quillmark-poste-notifications-reglages';
const CONNUES_MAX = 500;

export const centre = signal<readonly EntreeCentre[]>([]);
export const centreOuvert = signal(false);
export const nombreNonLues = computed(() => nonLues(centre.value));
export const preferences = signal<Preferences>(lirePreferences());

/** "org:{id}:{user}" or "perso:{user}". */
export function cleEspaceUtilisateur(espace: Espace, userId: string): string {
  return espace.kind === 'org' ? `org:${espace.organizationId}:${userId}` : `perso:${userId}`;
}

function lireJson(cle: string): unknown {
  const t = lireLocal(cle);
  if (t === null) return null;
  try {
    return JSON.parse(t);
  } catch {
    return null;
  }
}

export function lirePreferences(): Preferences {
  const p = lireJson(CLE_PREFERENCES) as Partial<Preferences> | null;
  const familles = typeof p?.familles === 'object' && p.familles !== null ? p.familles : {};
  return { familles, systeme: p?.systeme !== false };
}

export function changerPreferences(p: Preferences): void {
  preferences.value = p;
  ecrireLocal(CLE_PREFERENCES, JSON.stringify(p));
}

function cleCourante(): string | null {
  const espace = espaceCourant.value;
  const user = utilisateur.value;
  return espace && user ? cleEspaceUtilisateur(espace, user.id.toLowerCase()) : null;
}

function lireCentre(cle: string): EntreeCentre[] {
  const v = lireJson(`quillmark-poste-notifications:${cle}`);
  return Array.isArray(v) ? v.filter((e): e is EntreeCentre => typeof e?.notification?.cle === 'string' && typeof e.recueLe === 'number') : [];
}

function enregistrerCentre(): void {
  const cle = cleCourante();
  if (cle) ecrireLocal(`quillmark-poste-notifications:${cle}`, JSON.stringify(centre.value));
}

/** Loads the centre of the current user and workspace whenever they change. */
export function suivreCentre(): void {
  effect(() => {
    const cle = cleCourante();
    centre.value = cle ? lireCentre(cle) : [];
  });
}

function pageAuPremierPlan(): { visible: boolean; focalisee: boolean } {
  return { visible: document.visibilityState === 'visible', focalisee: document.hasFocus() };
}

function lireConnues(cleConnues: string): Set<string> {
  const v = lireJson(cleConnues);
  return new Set<string>(Array.isArray(v) ? v.filter((x): x is string => typeof x === 'string') : []);
}

/** The keys a source already published for the current user and workspace. */
export function clesConnues(source: string): Set<string> {
  const cle = cleCourante();
  return cle ? lireConnues(`quillmark-poste-connues:${source}:${cle}`) : new Set();
}

/** Whether the source has already evaluated once for the current user and workspace. */
export function sourceDejaEvaluee(source: string): boolean {
  const cle = cleCourante();
  return cle !== null && lireLocal(`quillmark-poste-connues:${source}:${cle}`) !== null;
}

/**
 * Publishes what a source found. Keys the source already published in this workspace are skipped,
 * so a restart does not announce them again. A source that knows what currently holds passes
 * `connuesDesormais`: the remembered keys become exactly those, so a key that went away (a product
 * back above its threshold) is announced again when it returns.
 */
export function publier(source: string, lot: readonly Notification[], connuesDesormais?: Iterable<string>): void {
  const cle = cleCourante();
  if (!cle) return;
  const cleConnues = `quillmark-poste-connues:${source}:${cle}`;
  const connues = lireConnues(cleConnues);
  const prefs = preferences.value;
  const systeme: Notification[] = [];
  const retenues: Notification[] = [];
  for (const n of lot) {
    if (connues.has(n.cle)) continue;
    connues.add(n.cle);
    if (familleActive(prefs, n.famille)) retenues.push(n);
  }
  const { centre: c, ajoutees } = ajouterLotAuCentre(centre.value, retenues, Date.now());
  for (const n of ajoutees) {
    const ou = destination(n, pageAuPremierPlan(), prefs.systeme !== false);
    if (ou === 'avis') {
      const libelle = actionAvis(n);
      annoncer({
        ton: n.ton,
        titre: n.titre,
        detail: n.detail,
        action: libelle && n.cible ? { libelle, faire: () => ouvrirFenetre(n.cible!, n.produit) } : undefined,
      });
    } else if (ou === 'systeme') systeme.push(n);
  }
  // The current keys are bounded by what holds now; only an ever-growing history needs a cap.
  const aGarder = connuesDesormais ? [...connuesDesormais] : [...connues].slice(-CONNUES_MAX);
  ecrireLocal(cleConnues, JSON.stringify(aGarder));
  if (c !== centre.value) {
    centre.value = centreOuvert.value ? c.map((e) => ({ ...e, lue: true })) : c;
    enregistrerCentre();
  }
  for (const s of notificationsSysteme(systeme)) void notifier(s.titre, s.corps);
}

export function ouvrirCentre(ouvert: boolean): void {
  centreOuvert.value = ouvert;
  if (ouvert && nombreNonLues.value > 0) {
    centre.value = marquerToutLu(centre.value);
    enregistrerCentre();
  }
}

export function effacerCentre(): void {
  centre.value = [];
  enregistrerCentre();
}

/** "Essayer une notification" (of the system): asks the permission when needed, then sends one. */
export async function essayerNotification(): Promise<void> {
  try {
    if ((await permissionNotifications()) !== 'granted') {
      annoncer({ ton: 'erreur', titre: 'Notification non envoyée', detail: mot('notificationsRefusees') });
      return;
    }
    const refus = await notifier('Quillmark Poste', mot('notificationEssai'));
    if (refus) annoncer({ ton: 'erreur', titre: 'Notification non envoyée', detail: refus });
    else annoncer({ ton: 'succes', titre: 'Notification envoyée', detail: 'Elle apparaît en bas à droite de l\'écran.' });
  } catch (e) {
    annoncer({ ton: 'erreur', titre: 'Notification non envoyée', detail: e instanceof Error ? e.message : String(e) });
  }
}
