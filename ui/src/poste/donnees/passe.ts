// The board of the pass (`prep_board`) and a ticket's progress (`advance_prep_ticket`).

import { hote } from '../hote/client';
import type { Espace } from '../racine/espace';
import { zonesDuTableau, type ZonePreparation } from '../../regles/salle/zones';
import type { Course, StatutBon } from '../../regles/salle/salle';
import { exiger } from './joignable';
import { argumentOrg } from './portee';
import { nombreSouple, objet, texteOuNull } from './nombres';
import { lireCourse, lireStatutBon } from './salle';

export interface ArticleBonPasse {
  id: string;
  label: string;
  quantity: number;
  unit: string;
  note: string | null;
  cancelled: boolean;
}

export interface BonPasse {
  id: string;
  orderId: string;
  orderCode: string;
  tableLabel: string | null;
  waiterName: string | null;
  zoneId: string;
  sequence: number;
  course: Course;
  status: StatutBon;
  note: string | null;
  createdAt: string;
  sentAt: string | null;
  items: ArticleBonPasse[];
}

export interface TableauPasse {
  zones: ZonePreparation[];
  counts: { hold: number; sent: number; in_progress: number; ready: number; total: number };
  tickets: BonPasse[];
}

const liste = (v: unknown): unknown[] => (Array.isArray(v) ? v : []);
const texte = (v: unknown): string => (typeof v === 'string' ? v : '');

export function lireTableau(x: unknown): TableauPasse {
  const d = objet(x);
  const c = objet(d.counts);
  return {
    zones: zonesDuTableau(d),
    counts: {
      hold: nombreSouple(c.hold), sent: nombreSouple(c.sent), in_progress: nombreSouple(c.in_progress),
      ready: nombreSouple(c.ready), total: nombreSouple(c.total),
    },
    tickets: liste(d.tickets).map(objet).filter((t) => typeof t.id === 'string').map((t) => ({
      id: String(t.id), orderId: texte(t.order_id), orderCode: texte(t.order_code), tableLabel: texteOuNull(t.table_label),
      waiterName: texteOuNull(t.waiter_name), zoneId: texte(t.zone_id), sequence: nombreSouple(t.sequence, 1), course: lireCourse(t.course),
      status: lireStatutBon(t.status), note: texteOuNull(t.note), createdAt: texte(t.created_at), sentAt: texteOuNull(t.sent_at),
      items: liste(t.items).map(objet).map((i) => ({
        id: texte(i.id), label: texte(i.label), quantity: nombreSouple(i.quantity), unit: texte(i.unit), note: texteOuNull(i.note), cancelled: i.cancelled === true,
      })),
    })),
  };
}

/** The board of one zone, or of all zones (`zone` null). */
export async function lireTableauPasse(espace: Espace, zone: string | null, limite?: number): Promise<TableauPasse> {
  const args: Record<string, unknown> = { ...argumentOrg(espace) };
  if (zone) args.p_zone = zone;
  if (limite) args.p_limit = limite;
  return lireTableau(await exiger(hote().rpc('prep_board', args)));
}

export async function avancerBon(id: string, statut: StatutBon, raison = ''): Promise<void> {
  await exiger(hote().rpc('advance_prep_ticket', { p_ticket_id: id, p_status: statut, ...(raison.trim() ? { p_reason: raison.trim() } : {}) }));
}
