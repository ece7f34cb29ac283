// The kitchen panel of an open bill: the tickets a sending will make (one per zone and course),
// the courses that may be held back, the lines without zone that block the sending, and the
// preview text.

import { COURSES, LIBELLES_COURSES, type Course } from './salle';

export interface LigneAEnvoyer {
  label: string;
  zoneId: string | null;
  zoneCode: string | null;
  course: Course;
}

export interface BonPrevu {
  zoneCode: string;
  course: Course;
  enAttente: boolean;
}

/** Lines without zone: "Sans zone : …" and the sending is disabled; null when every line has one. */
export function blocageSansZone(lignes: readonly LigneAEnvoyer[]): string | null {
  const sans = lignes.filter((l) => !l.zoneId).map((l) => l.label);
  if (sans.length === 0) return null;
  return `Sans zone : ${sans.join(', ')}. Un responsable désigne une zone par défaut sur Quillmark web.`;
}

/** The courses present, in course order; a hold toggle is offered only when there are several. */
export function coursesPresentes(lignes: readonly LigneAEnvoyer[]): Course[] {
  return COURSES.filter((c) => lignes.some((l) => l.course === c));
}

/** One ticket per zone and course, ordered by course, then zone code. */
export function bonsPrevus(lignes: readonly LigneAEnvoyer[], retenues: ReadonlySet<Course>): BonPrevu[] {
  const vus = new Map<string, BonPrevu>();
  for (const l of lignes) {
    if (!l.zoneId) continue;
    const cle = `${l.course}|${l.zoneId}`;
    if (!vus.has(cle)) vus.set(cle, { zoneCode: l.zoneCode ?? '?', course: l.course, enAttente: retenues.has(l.course) });
  }
  return [...vus.values()].sort(
    (a, b) => COURSES.indexOf(a.course) - COURSES.indexOf(b.course) || (a.zoneCode < b.zoneCode ? -1 : a.zoneCode > b.zoneCode ? 1 : 0),
  );
}

const nombreBons = (n: number) => `${n} bon${n > 1 ? 's' : ''}`;

/** "2 bons : CUI · Entrées, BAR · Boissons (en attente)". */
export function apercuEnvoi(bons: readonly BonPrevu[]): string {
  const liste = bons.map((b) => `${b.zoneCode} · ${LIBELLES_COURSES[b.course]}${b.enAttente ? ' (en attente)' : ''}`).join(', ');
  return `${nombreBons(bons.length)} : ${liste}`;
}

/** The notice detail after a sending: "3 bons en cuisine.". */
export function detailEnvoi(n: number): string {
  return `${nombreBons(n)} en cuisine.`;
}
