// Dates and times as the till writes them: French short date and time, hours and minutes, and
// the ISO minute used in notification keys. The instant and the time zone are always passed in.

function instant(valeur: string | Date): Date | null {
  const d = valeur instanceof Date ? valeur : new Date(valeur);
  return Number.isNaN(d.getTime()) ? null : d;
}

function options(fuseau: string | undefined): { timeZone?: string } {
  if (!fuseau) return {};
  try {
    new Intl.DateTimeFormat('fr-FR', { timeZone: fuseau });
    return { timeZone: fuseau };
  } catch {
    return { timeZone: 'UTC' };
  }
}

/** "05/01/2026 09:07"; an unreadable date is given back as it is. */
export function dateHeureCourte(valeur: string | Date, fuseau?: string): string {
  const d = instant(valeur);
  if (!d) return String(valeur);
  return new Intl.DateTimeFormat('fr-FR', { dateStyle: 'short', timeStyle: 'short', ...options(fuseau) }).format(d);
}

/** "09:07"; an unreadable date gives "—". */
export function heureMinute(valeur: string | Date | null | undefined, fuseau?: string): string {
  const d = valeur == null ? null : instant(valeur);
  if (!d) return '—';
  return new Intl.DateTimeFormat('fr-FR', { hour: '2-digit', minute: '2-digit', hourCycle: 'h23', ...options(fuseau) }).format(d);
}

/** The time to the minute, ISO text of 16 characters ("2026-12-14T05:07"), in UTC. */
export function minuteIso(maintenant: Date): string {
  return maintenant.toISOString().slice(0, 16);
}

/**
 * Today as YYYY-MM-DD in a time zone (UTC when the zone is unknown). Built from the parts: a
 * locale's date pattern depends on the ICU in use (en-CA reads "12/14/2026" under ICU 72).
 */
export function dateDuJour(maintenant: Date, fuseau: string | null | undefined): string {
  const parties = new Intl.DateTimeFormat('en-GB', { year: 'numeric', month: '2-digit', day: '2-digit', ...options(fuseau || 'UTC') }).formatToParts(maintenant);
  const valeur = (type: string) => parties.find((p) => p.type === type)?.value ?? '';
  return `${valeur('year')}-${valeur('month')}-${valeur('day')}`;
}
