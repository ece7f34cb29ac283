// The kitchen side: what a bill still has to send, sending its lines as tickets (one per zone and
// course, numbered per bill and zone, held courses waiting), claiming a held course, the board of
// the pass and a ticket's progress.
import { randomUUID } from 'node:crypto';
import type { Ligne } from '../base.ts';
import { refus } from '../erreurs.ts';
import { colonnesEspace, dansEspace, espace, texte, texteFacultatif, uuid, type Args, type Fonction } from './outils.ts';
import { COURSES, COMPTEES, addition, exigerOuverte, exigerVente, lignesEnCuisine, nomServeur, zonesActives } from './resto_outils.ts';

export const resto_envoi_etat: Fonction = {
  parametres: { p_order_id: 'uuid' },
  executer(ctx, a) {
    const { commande, e } = addition(ctx, a.p_order_id);
    const b = ctx.base;
    const enCuisine = lignesEnCuisine(b, commande);
    return {
      zones: zonesActives(b, e).map((z) => ({ id: z.id, name: z.name, code: z.code, is_default: z.is_default })),
      lines: b.filtrer('resto_order_lines', (l) => l.order_id === commande.id && COMPTEES.has(String(l.status)))
        .sort((x, y) => String(x.created_at).localeCompare(String(y.created_at)))
        .map((l) => ({
          line_id: l.id, label: l.line_label ?? l.product_name, quantity: l.quantity, unit: l.unit, note: l.note,
          in_kitchen: enCuisine.has(l.id as string) || l.status !== 'saisie', zone_id: l.zone_id, course: l.course,
        })),
      tickets: b.filtrer('resto_prep_tickets', (t) => t.order_id === commande.id).map((t) => ({
        id: t.id, zone_id: t.zone_id, sequence: t.sequence, course: t.course, status: t.status, sent_at: t.sent_at,
        ready_at: t.ready_at, item_count: b.filtrer('resto_prep_ticket_items', (i) => i.ticket_id === t.id).length,
      })),
    };
  },
};

export const send_prep_tickets: Fonction = {
  parametres: { p_order_id: 'uuid', p_lines: 'jsonb', p_hold: 'jsonb?' },
  executer(ctx, a) {
    const { commande, e } = addition(ctx, a.p_order_id);
    exigerVente(e);
    exigerOuverte(commande);
    const b = ctx.base;
    if (!Array.isArray(a.p_lines) || a.p_lines.length === 0) throw refus('Aucune ligne à envoyer.');
    const retenues = new Set((Array.isArray(a.p_hold) ? a.p_hold : []).map(String));
    const zones = new Set(zonesActives(b, e).map((z) => z.id));
    const enCuisine = lignesEnCuisine(b, commande);
    const groupes = new Map<string, { zone: string; course: string; lignes: Ligne[] }>();
    for (const brute of a.p_lines as Args[]) {
      const id = uuid(brute?.line_id);
      const ligne = b.trouver('resto_order_lines', (l) => l.id === id && l.order_id === commande.id);
      if (!ligne || ligne.status !== 'saisie' || enCuisine.has(ligne.id as string)) throw refus('Une ligne est déjà partie ou n\'est plus sur l\'addition.');
      const course = brute.course == null ? String(ligne.course) : String(brute.course);
      if (!COURSES.includes(course)) throw refus('Service inconnu.');
      if (!ligne.zone_id || !zones.has(ligne.zone_id)) throw refus(`« ${ligne.line_label ?? ligne.product_name} » n'a pas de zone de préparation.`);
      const cle = `${ligne.zone_id}|${course}`;
      const g = groupes.get(cle) ?? { zone: ligne.zone_id as string, course, lignes: [] };
      g.lignes.push(ligne);
      groupes.set(cle, g);
    }
    const maintenant = ctx.base.horloge.iso();
    const bons: Ligne[] = [];
    let sequence = 1;
    for (const g of groupes.values()) {
      const precedente = Math.max(0, ...b.filtrer('resto_prep_tickets', (t) => t.order_id === commande.id && t.zone_id === g.zone).map((t) => Number(t.sequence)));
      const tenu = retenues.has(g.course);
      const bon = b.inserer('resto_prep_tickets', {
        id: randomUUID(), ...colonnesEspace(e), order_id: commande.id, zone_id: g.zone, sequence: precedente + 1, course: g.course,
        status: tenu ? 'hold' : 'sent', created_at: maintenant, sent_at: tenu ? null : maintenant,
      });
      sequence = Math.max(sequence, precedente + 1);
      g.lignes.forEach((l, position) => {
        b.inserer('resto_prep_ticket_items', {
          ...colonnesEspace(e), ticket_id: bon.id, line_id: l.id, label: l.line_label ?? l.product_name, quantity: l.quantity, unit: l.unit, note: l.note, position,
        });
        b.modifier('resto_order_lines', l, { status: 'envoyee', course: g.course, sent_at: maintenant });
      });
      bons.push(bon);
    }
    return { sequence, tickets: bons.map((t) => t.id) };
  },
};

export const call_next_course: Fonction = {
  parametres: { p_order_id: 'uuid', p_course: 'text' },
  executer(ctx, a) {
    const { commande, e } = addition(ctx, a.p_order_id);
    exigerVente(e);
    const maintenant = ctx.base.horloge.iso();
    const tenus = ctx.base.filtrer('resto_prep_tickets', (t) => t.order_id === commande.id && t.course === texte(a.p_course) && t.status === 'hold');
    for (const t of tenus) ctx.base.modifier('resto_prep_tickets', t, { status: 'sent', sent_at: maintenant });
    return tenus.length;
  },
};

const ACTIFS = ['hold', 'sent', 'in_progress', 'ready'];
const ORDRE_COURSES = (c: unknown) => COURSES.indexOf(String(c));

export const prep_board: Fonction = {
  parametres: { p_org: 'uuid?', p_zone: 'uuid?', p_limit: 'int4?' },
  executer(ctx, a) {
    const e = espace(ctx, a.p_org);
    const b = ctx.base;
    const dedans = dansEspace(e);
    const limite = Math.max(1, Math.min(Number(a.p_limit ?? 200), 1000));
    const actifs = b.filtrer('resto_prep_tickets', (t) => dedans(t) && ACTIFS.includes(String(t.status)) && (a.p_zone == null || t.zone_id === a.p_zone));
    const compte = (s: string) => actifs.filter((t) => t.status === s).length;
    const tickets = [...actifs]
      .sort((x, y) => String(x.sent_at ?? x.created_at).localeCompare(String(y.sent_at ?? y.created_at)) || ORDRE_COURSES(x.course) - ORDRE_COURSES(y.course))
      .slice(0, limite)
      .map((t) => {
        const commande = b.trouver('resto_orders', (o) => o.id === t.order_id)!;
        const table = commande.table_id ? b.trouver('resto_tables', (x) => x.id === commande.table_id) : undefined;
        return {
          id: t.id, order_id: t.order_id, order_code: commande.code, table_label: table?.label ?? null,
          waiter_name: nomServeur(b, commande.user_id), zone_id: t.zone_id, sequence: t.sequence, course: t.course, status: t.status,
          note: t.note, created_at: t.created_at, sent_at: t.sent_at, started_at: t.started_at, ready_at: t.ready_at,
          items: b.filtrer('resto_prep_ticket_items', (i) => i.ticket_id === t.id)
            .sort((x, y) => Number(x.position) - Number(y.position))
            .map((i) => {
              const ligne = b.trouver('resto_order_lines', (l) => l.id === i.line_id);
              return { id: i.id, label: i.label, quantity: i.quantity, unit: i.unit, note: i.note, cancelled: ligne?.status === 'annulee' || ligne?.status === 'perdue' };
            }),
        };
      });
    return {
      zones: b.filtrer('resto_prep_zones', dedans).map((z) => ({
        id: z.id, name: z.name, code: z.code, sort_order: z.sort_order, is_default: z.is_default, is_active: z.is_active,
        warn_after_minutes: z.warn_after_minutes, late_after_minutes: z.late_after_minutes,
      })),
      counts: { hold: compte('hold'), sent: compte('sent'), in_progress: compte('in_progress'), ready: compte('ready'), total: actifs.length },
      tickets,
    };
  },
};

const SUIVANT: Record<string, string> = { sent: 'in_progress', in_progress: 'ready', ready: 'served' };

export const advance_prep_ticket: Fonction = {
  parametres: { p_ticket_id: 'uuid', p_status: 'text', p_reason: 'text?' },
  executer(ctx, a) {
    const b = ctx.base;
    const bon = b.trouver('resto_prep_tickets', (t) => t.id === a.p_ticket_id);
    if (!bon) throw refus('Bon introuvable.');
    addition(ctx, bon.order_id);
    const statut = texte(a.p_status);
    const maintenant = ctx.base.horloge.iso();
    if (statut === 'cancelled') {
      if (!ACTIFS.includes(String(bon.status))) throw refus('Ce bon est déjà terminé.');
      const raison = texteFacultatif(a.p_reason);
      if (!raison) throw refus('Indiquez le motif.');
      if (Array.from(raison).length > 300) throw refus('Le motif ne peut pas dépasser 300 caractères.');
      b.modifier('resto_prep_tickets', bon, { status: 'cancelled', cancel_reason: raison });
      return;
    }
    if (SUIVANT[String(bon.status)] !== statut) throw refus(bon.status === 'hold' ? 'Ce bon attend la réclame en salle.' : 'Ce bon a déjà changé d\'étape.');
    const horodatage = statut === 'in_progress' ? { started_at: maintenant } : statut === 'ready' ? { ready_at: maintenant } : { served_at: maintenant };
    b.modifier('resto_prep_tickets', bon, { status: statut, ...horodatage });
    if (statut === 'served') {
      for (const i of b.filtrer('resto_prep_ticket_items', (x) => x.ticket_id === bon.id)) {
        const ligne = b.trouver('resto_order_lines', (l) => l.id === i.line_id && l.status === 'envoyee');
        if (ligne) b.modifier('resto_order_lines', ligne, { status: 'servie' });
      }
    }
  },
};
