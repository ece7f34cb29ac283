// Notifications from the pass (family "salle"): a ticket ready to serve, a ticket late. The first
// evaluation for a workspace and user only remembers the keys; the caller keeps them.

import { formaterQuantite } from '../commun/montants';
import type { Notification } from '../accueil/notifications';
import { retardBon, type StatutBon } from './salle';

export interface BonPasse {
  id: string;
  status: StatutBon;
  tableLabel: string | null;
  orderCode: string;
  sentAt: string | null;
  items: ReadonlyArray<{ label: string; quantity: number; cancelled: boolean }>;
}

export interface ZonePasse {
  name: string;
  warnAfterMinutes?: number | null;
  lateAfterMinutes?: number | null;
}

/** The notifications the board gives now (ready and late tickets). */
export function notificationsPasse<B extends BonPasse>(
  bons: readonly B[],
  zoneDe: (bon: B) => ZonePasse | undefined,
  maintenant: Date,
): Notification[] {
  const resultat: Notification[] = [];
  for (const bon of bons) {
    const zone = zoneDe(bon);
    const ou = bon.tableLabel ? `Table ${bon.tableLabel}` : bon.orderCode;
    if (bon.status === 'ready') {
      const actifs = bon.items.filter((i) => !i.cancelled);
      const articles =
        actifs.slice(0, 3).map((i) => `${formaterQuantite(i.quantity)} × ${i.label}`).join(', ') + (actifs.length > 3 ? '…' : '');
      resultat.push({
        cle: `pret:${bon.id}`,
        famille: 'salle',
        ton: 'succes',
        titre: `Prêt à servir · ${ou}`,
        detail: [zone?.name ?? '', articles].filter((p) => p !== '').join(' · '),
        cible: 'salle',
      });
    } else if (bon.status === 'sent' || bon.status === 'in_progress') {
      const r = retardBon(bon, zone ?? {}, maintenant);
      if (r.niveau !== 'retard') continue;
      resultat.push({
        cle: `retard:${bon.id}`,
        famille: 'salle',
        ton: 'alerte',
        titre: `Bon en retard · ${ou}`,
        detail: [zone?.name ?? '', `${r.minutes} min depuis l'envoi`].filter((p) => p !== '').join(' · '),
        cible: 'passe',
      });
    }
  }
  return resultat;
}
