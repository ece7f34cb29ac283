// The notification centre: what sources publish, how a new key joins the centre (at the head, 50
// kept, a known key ignored), where it shows (centre, notice or Windows notification), the bell's
// count, relative times, and the grouping of system notifications.

export type FamilleNotification = 'stock' | 'salle' | 'caisse' | 'compte';
export type TonNotification = 'info' | 'succes' | 'alerte' | 'erreur';

export interface Notification {
  cle: string;
  famille: FamilleNotification;
  ton: TonNotification;
  titre: string;
  detail?: string;
  /** A tile to open. */
  cible?: string;
  /** The product that tile shows, for an alert about one. */
  produit?: string;
}

export interface EntreeCentre {
  notification: Notification;
  /** Time received, in milliseconds. */
  recueLe: number;
  lue: boolean;
}

export const CENTRE_MAX = 50;

export interface Preferences {
  familles: Partial<Record<FamilleNotification, boolean>>;
  /** System notifications allowed (default on). */
  systeme?: boolean;
}

export const familleActive = (p: Preferences, f: FamilleNotification): boolean => p.familles[f] !== false;

/** Adds a notification at the head, unread; a key already present is ignored. */
export function ajouterAuCentre(
  centre: readonly EntreeCentre[],
  n: Notification,
  maintenant: number,
): { centre: EntreeCentre[]; ajoutee: boolean } {
  if (centre.some((e) => e.notification.cle === n.cle)) return { centre: [...centre], ajoutee: false };
  return { centre: [{ notification: n, recueLe: maintenant, lue: false }, ...centre].slice(0, CENTRE_MAX), ajoutee: true };
}

/** A lot in its reading order (the most urgent first) goes on top of the centre in that order. */
export function ajouterLotAuCentre(
  centre: readonly EntreeCentre[],
  lot: readonly Notification[],
  maintenant: number,
): { centre: EntreeCentre[]; ajoutees: Notification[] } {
  const ajoutees: Notification[] = [];
  for (const n of lot) {
    if (!centre.some((e) => e.notification.cle === n.cle) && !ajoutees.some((a) => a.cle === n.cle)) ajoutees.push(n);
  }
  // Nothing new leaves the centre as it is, the same array: a write would wake what follows it.
  if (ajoutees.length === 0) return { centre: centre as EntreeCentre[], ajoutees };
  const nouvelles = ajoutees.map((notification) => ({ notification, recueLe: maintenant, lue: false }));
  return { centre: [...nouvelles, ...centre].slice(0, CENTRE_MAX), ajoutees };
}

export const marquerToutLu = (centre: readonly EntreeCentre[]): EntreeCentre[] => centre.map((e) => ({ ...e, lue: true }));

export const nonLues = (centre: readonly EntreeCentre[]): number => centre.filter((e) => !e.lue).length;

/** The bell's count: nothing at 0, "9+" above nine. */
export function texteCloche(n: number): string {
  if (n <= 0) return '';
  return n > 9 ? '9+' : String(n);
}

export type Destination = 'centre' | 'avis' | 'systeme';

/**
 * Where a new notification shows besides the centre: a page in front shows "stock" and "salle"
 * ones (not "info") as a notice; a page behind uses Windows when allowed.
 */
export function destination(
  n: Pick<Notification, 'ton' | 'famille'>,
  page: { visible: boolean; focalisee: boolean },
  systemeAutorise: boolean,
): Destination {
  if (page.visible && page.focalisee) {
    if (n.ton === 'info') return 'centre';
    return n.famille === 'stock' || n.famille === 'salle' ? 'avis' : 'centre';
  }
  return systemeAutorise ? 'systeme' : 'centre';
}

/** The action of a notice made from a notification: "Voir" when it has a target. */
export const actionAvis = (n: Pick<Notification, 'cible'>): string | undefined => (n.cible ? 'Voir' : undefined);

/** Windows notifications for a batch: more than two at once become one. */
export function notificationsSysteme(lot: readonly Notification[]): Array<{ titre: string; corps: string }> {
  if (lot.length > 2) {
    return [
      {
        titre: `Quillmark Poste : ${lot.length} nouvelles notifications`,
        corps: lot.slice(0, 3).map((n) => n.titre).join('\n'),
      },
    ];
  }
  return lot.map((n) => ({ titre: n.titre, corps: n.detail ?? '' }));
}

/** "à l'instant", "il y a {} min", "il y a {} h", "il y a {} j". */
export function tempsRelatif(recueLe: number, maintenant: number): string {
  const minutes = Math.floor(Math.max(0, maintenant - recueLe) / 60000);
  if (minutes < 1) return 'à l\'instant';
  if (minutes < 60) return `il y a ${minutes} min`;
  const heures = Math.floor(minutes / 60);
  if (heures < 24) return `il y a ${heures} h`;
  return `il y a ${Math.floor(heures / 24)} j`;
}

export const CENTRE_VIDE =
  'Rien de neuf. Le poste vous préviendra ici d\'un plat prêt, d\'un stock qui baisse ou d\'une vente à régulariser.';

/** A newly available station version. */
export function notificationVersion(version: string): Notification {
  return {
    cle: `version:${version}`,
    famille: 'compte',
    ton: 'info',
    titre: `Version ${version} du poste disponible`,
    detail: 'Installez-la depuis Réglages du poste, au moment qui vous convient.',
    cible: 'reglages',
  };
}
