// Price-list schedules: which list applies when the counter opens. A schedule holds weekdays
// (1 = Monday … 7 = Sunday) and a span of minutes of the day that may cross midnight; the current
// weekday and minute are read in the workspace time zone, passed in with the clock.

import type { ListeTarif } from './catalogue';

/** Minutes from midnight read from the start of a time text ("22:00", "07:30:00"); null when unreadable. */
export function minutesDuTexte(texte: string | null | undefined): number | null {
  if (texte == null) return null;
  const m = /^\s*(\d{1,2}):(\d{2})/.exec(texte);
  if (!m) return null;
  return Number(m[1]) * 60 + Number(m[2]);
}

export function aUnHoraire(liste: ListeTarif): boolean {
  return (
    (liste.activeWeekdays?.length ?? 0) > 0 ||
    minutesDuTexte(liste.activeFrom) !== null ||
    minutesDuTexte(liste.activeTo) !== null
  );
}

/** Whether the schedule holds this weekday (1–7) and minute of the day (0–1439). */
export function horaireCorrespond(liste: ListeTarif, jour: number, minute: number): boolean {
  const jours = liste.activeWeekdays ?? [];
  if (jours.length > 0 && !jours.includes(jour)) return false;
  const debut = minutesDuTexte(liste.activeFrom) ?? 0;
  const fin = minutesDuTexte(liste.activeTo) ?? 1440;
  return debut <= fin ? debut <= minute && minute < fin : minute >= debut || minute < fin;
}

const JOURS: Readonly<Record<string, number>> = { Mon: 1, Tue: 2, Wed: 3, Thu: 4, Fri: 5, Sat: 6, Sun: 7 };

function fuseauUtilisable(fuseau: string | null | undefined): string {
  if (!fuseau) return 'UTC';
  try {
    new Intl.DateTimeFormat('en-GB', { timeZone: fuseau });
    return fuseau;
  } catch {
    return 'UTC';
  }
}

/** Weekday (1 = Monday) and minute of the day of an instant in a time zone ("UTC" when unusable). */
export function momentLocal(maintenant: Date, fuseau: string | null | undefined): { jour: number; minute: number } {
  const parties = new Intl.DateTimeFormat('en-GB', {
    timeZone: fuseauUtilisable(fuseau),
    weekday: 'short',
    hour: '2-digit',
    minute: '2-digit',
    hourCycle: 'h23',
  }).formatToParts(maintenant);
  const valeur = (type: string) => parties.find((p) => p.type === type)?.value ?? '';
  return {
    jour: JOURS[valeur('weekday')] ?? 1,
    minute: (Number(valeur('hour')) % 24) * 60 + Number(valeur('minute')),
  };
}

/**
 * The list the counter starts with: among the active lists, the first whose schedule matches now;
 * else the first marked default; else none.
 */
export function tarifInitial(
  listes: readonly ListeTarif[],
  maintenant: Date,
  fuseau: string | null | undefined,
): ListeTarif | null {
  const actives = listes.filter((l) => l.isActive);
  const { jour, minute } = momentLocal(maintenant, fuseau);
  return (
    actives.find((l) => aUnHoraire(l) && horaireCorrespond(l, jour, minute)) ??
    actives.find((l) => l.isDefault) ??
    null
  );
}
