// Preparation tickets ("bons") for the kitchen zones: the ticket of one sending and the test ticket
// of a zone. Large type is double width, so those lines wrap to half the columns.

import { heureMinute } from '../commun/dates';
import { separateur, texte, type Bloc, type Colonnes, type Document, type Style } from './document';
import { formaterQuantite } from '../commun/montants';
import { LIBELLES_COURSES, type Course } from '../salle/salle';
import { envelopper } from '../commun/texte';

export interface ArticleBon {
  label: string;
  quantity: number;
  note: string | null;
  cancelled: boolean;
}

export interface DonneesBon {
  codeZone: string | null;
  tableLabel: string | null;
  codeCommande: string;
  sequence: number;
  course: Course;
  serveur: string | null;
  note: string | null;
  creeLe: string;
  envoyeLe: string | null;
  articles: readonly ArticleBon[];
}

/** "Table {} · Envoi {}", or the order code instead of the table. */
export function titreBon(d: Pick<DonneesBon, 'tableLabel' | 'codeCommande' | 'sequence'>): string {
  return `${d.tableLabel ? `Table ${d.tableLabel}` : d.codeCommande} · Envoi ${d.sequence}`;
}

function lignes(t: string, largeur: number, style: Style = {}): Bloc[] {
  return envelopper(t, largeur).map((l) => texte(l, style));
}

/** A preparation ticket; never opens the drawer. */
export function bonDePreparation(
  d: DonneesBon,
  mise: { colonnes: Colonnes; couper: boolean; fuseau?: string },
): Document {
  const n = mise.colonnes;
  const h = Math.floor(n / 2);
  const grand: Style = { alignement: 'centre', gras: true, double: true };
  const blocs: Bloc[] = [];
  if (d.codeZone) blocs.push(...lignes(d.codeZone.toLocaleUpperCase('fr-FR'), h, grand));
  blocs.push(...lignes(titreBon(d), h, grand));
  blocs.push(...lignes([LIBELLES_COURSES[d.course], d.serveur ?? ''].filter((p) => p).join(' · '), n, { alignement: 'centre' }));
  blocs.push(texte(heureMinute(d.envoyeLe ?? d.creeLe, mise.fuseau), { alignement: 'centre' }), separateur());
  for (const a of d.articles) {
    const t = `${formaterQuantite(a.quantity)} x ${a.label}`;
    if (a.cancelled) {
      blocs.push(...lignes(t, n), texte('  *** ANNULÉ EN SALLE ***', { gras: true }));
    } else {
      blocs.push(...lignes(t, h, { gras: true, double: true }));
    }
    if (a.note && a.note.trim()) {
      envelopper(a.note, n - 4).forEach((l, i) => blocs.push(texte(`${i === 0 ? '  > ' : '    '}${l}`, { gras: true })));
    }
  }
  if (d.note && d.note.trim()) blocs.push(separateur(), ...lignes(d.note, n, { gras: true }));
  return { blocs, couper: mise.couper, ouvrirTiroir: false };
}

/** The test ticket of a zone. */
export function bonEssai(
  zone: { code: string | null; name: string },
  maintenant: Date,
  mise: { colonnes: Colonnes; couper: boolean; fuseau?: string },
): Document {
  const instant = maintenant.toISOString();
  return bonDePreparation(
    {
      codeZone: zone.code,
      tableLabel: null,
      codeCommande: 'ESSAI',
      sequence: 1,
      course: 'plat',
      serveur: null,
      note: "Bon d'essai : rien à préparer.",
      creeLe: instant,
      envoyeLe: instant,
      articles: [{ label: `Bon d'essai ${zone.name}`, quantity: 1, note: null, cancelled: false }],
    },
    mise,
  );
}
