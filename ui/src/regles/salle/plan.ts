// The floor plan: rooms and their tables in the order the waiter finds them, the time a bill has
// been open, and the bill's tickets as the kitchen panel lists them.

import { comparerNoms } from '../commun/tri';
import { COURSES, LIBELLES_COURSES, type Course, type StatutBon } from './salle';

export interface SallePlan {
  id: string;
  name: string;
  position: number;
  isActive: boolean;
}

export interface TablePlan {
  id: string;
  roomId: string | null;
  label: string;
  seats: number | null;
  positionX: number;
  positionY: number;
  isActive: boolean;
}


/** The active rooms, by position then name. */
export function sallesActives(salles: readonly SallePlan[]): SallePlan[] {
  return salles.filter((s) => s.isActive).sort((a, b) => a.position - b.position || comparerNoms(a.name, b.name));
}

/** A room's tables by `positionY`, then `positionX`, then label (numbers compared as numbers). */
export function tablesDeSalle<T extends TablePlan>(tables: readonly T[], salleId: string): T[] {
  return tables
    .filter((t) => t.roomId === salleId)
    .sort((a, b) => a.positionY - b.positionY || a.positionX - b.positionX || comparerNoms(a.label, b.label));
}

/** "12 min" under an hour; else "1 h", or "1 h 05" when minutes remain. */
export function dureeOuverture(ouverteLe: string | null, maintenant: number): string {
  const debut = ouverteLe ? Date.parse(ouverteLe) : Number.NaN;
  const minutes = Number.isNaN(debut) ? 0 : Math.max(0, Math.floor((maintenant - debut) / 60000));
  if (minutes < 60) return `${minutes} min`;
  const reste = minutes % 60;
  return `${Math.floor(minutes / 60)} h${reste > 0 ? ` ${String(reste).padStart(2, '0')}` : ''}`;
}

export interface BonAddition {
  id: string;
  zoneId: string | null;
  sequence: number;
  course: Course;
  status: StatutBon;
}

/** The bill's tickets, newest sending first, then by course name. */
export function bonsDeLAddition<B extends BonAddition>(bons: readonly B[]): B[] {
  return [...bons].sort(
    (a, b) => b.sequence - a.sequence || comparerNoms(LIBELLES_COURSES[a.course], LIBELLES_COURSES[b.course]),
  );
}

/** The courses whose tickets wait to be claimed, in course order. */
export function coursesRetenues(bons: readonly BonAddition[]): Course[] {
  return COURSES.filter((c) => bons.some((b) => b.course === c && b.status === 'hold'));
}

/** Notice after "Réclamer les …": how many tickets were released. */
export function avisReclame(course: Course, liberes: number): string {
  return liberes > 0 ? `${LIBELLES_COURSES[course]} réclamés` : 'Rien n\'attendait : déjà réclamé';
}
