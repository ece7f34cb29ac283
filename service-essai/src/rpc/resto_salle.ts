// Table service: the floor plan, opening a bill, ordering onto it, its price list, the bill
// request, transfer, merge and cancellation, and the three gestures that take a line off.
import { randomUUID } from 'node:crypto';
import type { Ligne } from '../base.ts';
import { refus } from '../erreurs.ts';
import {
  arrondi, colonnesEspace, dansEspace, effetOptions, espace, exigerRole, mouvementStock, nombre, optionsDeLigne, texteFacultatif, uuid,
  type Args, type Fonction,
} from './outils.ts';
import {
  COMPTEES, RESPONSABLES, addition, codeSuivant, exigerOuverte, exigerVente, ligneDeCommande, lignesEnCuisine,
  nomServeur, numeroTicket, payables, prixSousListe, routeProduit, totauxCommande, zonesActives,
} from './resto_outils.ts';

const MOTIF_MAX = 300;

function motif(v: unknown, requis: string | null): string | null {
  const t = texteFacultatif(v);
  if (!t && requis) throw refus(requis);
  if (t && Array.from(t).length > MOTIF_MAX) throw refus('Le motif ne peut pas dépasser 300 caractères.');
  return t;
}

export const resto_floor_plan: Fonction = {
  parametres: { p_org: 'uuid?' },
  executer(ctx, a) {
    const e = espace(ctx, a.p_org);
    const b = ctx.base;
    const dedans = dansEspace(e);
    return {
      rooms: b.filtrer('resto_rooms', dedans).map((r) => ({ id: r.id, name: r.name, position: r.position, is_active: r.is_active })),
      tables: b.filtrer('resto_tables', dedans).map((t) => ({
        id: t.id, room_id: t.room_id, label: t.label, seats: t.seats, position_x: t.position_x, position_y: t.position_y, is_active: t.is_active,
      })),
      orders: b.filtrer('resto_orders', (o) => dedans(o) && o.status === 'ouverte').map((o) => ({
        id: o.id, code: o.code, table_id: o.table_id, user_id: o.user_id, waiter_name: nomServeur(b, o.user_id),
        opened_at: o.opened_at, bill_requested_at: o.bill_requested_at, guest_count: o.guest_count,
        customer_name: o.customer_name, ...totauxCommande(b, o),
      })),
    };
  },
};

export const open_resto_order: Fonction = {
  parametres: { p_org: 'uuid?', p_table_id: 'uuid?', p_warehouse_id: 'uuid?' },
  executer(ctx, a) {
    const e = espace(ctx, a.p_org);
    exigerVente(e);
    const b = ctx.base;
    const dedans = dansEspace(e);
    if (a.p_table_id != null) {
      const table = b.trouver('resto_tables', (t) => dedans(t) && t.id === a.p_table_id);
      if (!table) throw refus('Table introuvable.');
      if (table.is_active !== true) throw refus('Cette table est hors service.');
      if (b.trouver('resto_orders', (o) => o.table_id === table.id && o.status === 'ouverte')) throw refus('Cette table a déjà une addition ouverte.');
    }
    let entrepot: string | null = null;
    if (e.org) {
      entrepot = (a.p_warehouse_id as string | null) ?? null;
      if (entrepot && !b.trouver('warehouses', (w) => w.organization_id === e.org && w.id === entrepot && w.is_active === true)) {
        throw refus('Entrepôt introuvable dans cette organisation.');
      }
      entrepot ??= (b.trouver('inventory_settings', (r) => r.organization_id === e.org && r.user_id == null)?.default_warehouse_id as string) ?? null;
    }
    const o = b.inserer('resto_orders', {
      id: randomUUID(), ...colonnesEspace(e), code: codeSuivant(b, e), table_id: a.p_table_id ?? null, warehouse_id: entrepot, status: 'ouverte',
    });
    return o.id;
  },
};

export const resto_order_detail: Fonction = {
  parametres: { p_order_id: 'uuid' },
  executer(ctx, a) {
    const { commande: o } = addition(ctx, a.p_order_id);
    const b = ctx.base;
    const table = o.table_id ? b.trouver('resto_tables', (t) => t.id === o.table_id) : undefined;
    const liste = o.price_list_id ? b.trouver('menu_price_lists', (l) => l.id === o.price_list_id) : undefined;
    const entrepot = o.warehouse_id ? b.trouver('warehouses', (w) => w.id === o.warehouse_id) : undefined;
    return {
      order: {
        id: o.id, code: o.code, status: o.status, organization_id: o.organization_id, warehouse_id: o.warehouse_id,
        warehouse_name: entrepot?.name ?? null, table_id: o.table_id, table_label: table?.label ?? null, user_id: o.user_id,
        waiter_name: nomServeur(b, o.user_id), guest_count: o.guest_count, customer_name: o.customer_name, client_id: o.client_id,
        note: o.note, bill_requested_at: o.bill_requested_at, opened_at: o.opened_at, closed_at: o.closed_at,
        cancel_reason: o.cancel_reason, price_list_id: o.price_list_id, price_list_name: liste?.name ?? null,
      },
      lines: b.filtrer('resto_order_lines', (l) => l.order_id === o.id)
        .sort((x, y) => String(x.created_at).localeCompare(String(y.created_at)))
        .map((l) => ({
          id: l.id, product_id: l.product_id, product_name: l.product_name, line_label: l.line_label, options: l.options,
          unit: l.unit, quantity: l.quantity, unit_price: l.unit_price, total_value: l.total_value, status: l.status, note: l.note,
          sent_at: l.sent_at, cancelled_at: l.cancelled_at, cancel_reason: l.cancel_reason, paid_sale_id: l.paid_sale_id,
          receipt_number: numeroTicket(b, l.paid_sale_id), split_from_line_id: l.split_from_line_id, created_at: l.created_at,
        })),
    };
  },
};

export const add_resto_order_lines: Fonction = {
  parametres: { p_order_id: 'uuid', p_lines: 'jsonb' },
  executer(ctx, a) {
    const { commande, e } = addition(ctx, a.p_order_id);
    exigerVente(e);
    exigerOuverte(commande);
    const b = ctx.base;
    if (!Array.isArray(a.p_lines) || a.p_lines.length === 0) throw refus('Aucun article à ajouter.');
    const liste = commande.price_list_id ? b.trouver('menu_price_lists', (l) => l.id === commande.price_list_id) ?? null : null;
    const maintenant = ctx.base.horloge.maintenant();
    (a.p_lines as Args[]).forEach((brute, i) => {
      if (typeof brute !== 'object' || brute === null) throw refus('Ligne de commande invalide.');
      const idProduit = uuid(brute.product_id);
      const produit = b.trouver('products', (p) => dansEspace(e)(p) && p.id === idProduit && p.is_active === true);
      if (!produit) throw refus('Article introuvable dans cet espace.');
      const quantite = nombre(brute.quantity);
      if (!(quantite > 0)) throw refus('La quantité doit être positive.');
      const groupes = new Map(b.filtrer('menu_option_groups', (g) => g.product_id === produit.id).map((g) => [g.id, g] as const));
      const options = (Array.isArray(brute.option_ids) ? brute.option_ids : []).map((x) => {
        const id = uuid(x);
        const o = b.trouver('menu_options', (m) => m.id === id && groupes.has(m.group_id));
        if (!o) throw refus('Option introuvable pour cet article.');
        return { option: o, groupe: groupes.get(o.group_id)! };
      });
      const multipliante = options.find((o) => o.groupe.stock_effect === 'multiply');
      const ajouts = options.filter((o) => o.groupe.stock_effect !== 'multiply');
      const prix = arrondi(prixSousListe(b, produit, liste, Number(multipliante?.option.price_delta ?? 0))
        + ajouts.reduce((s, o) => s + Number(o.option.price_delta), 0));
      if (prix < 0) throw refus(`Le prix de « ${produit.name} » avec ces options serait négatif.`);
      let libelle = String(produit.name);
      if (multipliante) libelle += ` (${multipliante.option.name})`;
      if (ajouts.length) libelle += ` + ${ajouts.map((o) => o.option.name).join(' + ')}`;
      const route = routeProduit(b, e, produit);
      b.inserer('resto_order_lines', {
        id: randomUUID(), ...colonnesEspace(e), order_id: commande.id, product_id: produit.id, product_name: produit.name,
        line_label: options.length ? libelle : null, unit: produit.unit, quantity: quantite, unit_price: prix,
        total_value: arrondi(quantite * prix), status: 'saisie', note: texteFacultatif(brute.note), course: route.course, zone_id: route.zone,
        options: options.map((o) => ({ option_id: o.option.id, group_label: o.groupe.name, option_label: o.option.name, price_delta: o.option.price_delta })),
        // Lines of one call keep their order.
        created_at: new Date(maintenant + i).toISOString(),
      });
    });
  },
};

export const set_resto_order_price_list: Fonction = {
  parametres: { p_order_id: 'uuid', p_price_list_id: 'uuid?' },
  executer(ctx, a) {
    const { commande, e } = addition(ctx, a.p_order_id);
    exigerVente(e);
    exigerOuverte(commande);
    let id: string | null = null;
    if (a.p_price_list_id != null) {
      const l = ctx.base.trouver('menu_price_lists', (m) => dansEspace(e)(m) && m.id === a.p_price_list_id && m.is_active === true);
      if (!l) throw refus('Tarif introuvable.');
      id = l.id as string;
    }
    ctx.base.modifier('resto_orders', commande, { price_list_id: id });
  },
};

export const set_resto_bill_requested: Fonction = {
  parametres: { p_order_id: 'uuid', p_requested: 'bool' },
  executer(ctx, a) {
    const { commande, e } = addition(ctx, a.p_order_id);
    exigerVente(e);
    exigerOuverte(commande);
    ctx.base.modifier('resto_orders', commande, { bill_requested_at: a.p_requested ? ctx.base.horloge.iso() : null });
  },
};

export const transfer_resto_order: Fonction = {
  parametres: { p_order_id: 'uuid', p_table_id: 'uuid?', p_user_id: 'uuid?' },
  executer(ctx, a) {
    const { commande, e } = addition(ctx, a.p_order_id);
    exigerVente(e);
    exigerOuverte(commande);
    const b = ctx.base;
    const changement: Ligne = {};
    if (a.p_table_id != null && a.p_table_id !== commande.table_id) {
      const table = b.trouver('resto_tables', (t) => dansEspace(e)(t) && t.id === a.p_table_id && t.is_active === true);
      if (!table) throw refus('Table introuvable.');
      if (b.trouver('resto_orders', (o) => o.table_id === table.id && o.status === 'ouverte')) {
        throw refus('Cette table a déjà une addition ouverte : utilisez « Fusionner ».');
      }
      changement.table_id = table.id;
    }
    if (a.p_user_id != null && a.p_user_id !== commande.user_id) {
      const membre = e.org ? b.trouver('organization_members', (m) => m.organization_id === e.org && m.user_id === a.p_user_id) : a.p_user_id === e.userId;
      if (!membre) throw refus('Ce serveur ne fait pas partie de l\'équipe.');
      changement.user_id = a.p_user_id;
    }
    if (Object.keys(changement).length === 0) throw refus('Rien à transférer.');
    b.modifier('resto_orders', commande, changement);
  },
};

export const merge_resto_orders: Fonction = {
  parametres: { p_source_order_id: 'uuid', p_target_order_id: 'uuid' },
  executer(ctx, a) {
    const source = addition(ctx, a.p_source_order_id);
    const cible = addition(ctx, a.p_target_order_id);
    exigerVente(source.e);
    if (source.commande.id === cible.commande.id) throw refus('Une addition ne se fusionne pas avec elle-même.');
    if (source.commande.organization_id !== cible.commande.organization_id) throw refus('Ces additions ne sont pas du même espace.');
    exigerOuverte(source.commande);
    exigerOuverte(cible.commande);
    const b = ctx.base;
    for (const l of b.filtrer('resto_order_lines', (x) => x.order_id === source.commande.id)) b.modifier('resto_order_lines', l, { order_id: cible.commande.id });
    for (const t of b.filtrer('resto_prep_tickets', (x) => x.order_id === source.commande.id)) b.modifier('resto_prep_tickets', t, { order_id: cible.commande.id });
    b.modifier('resto_orders', source.commande, { status: 'fusionnee', merged_into_id: cible.commande.id, closed_at: ctx.base.horloge.iso() });
  },
};

export const annuler_addition: Fonction = {
  parametres: { p_order_id: 'uuid', p_reason: 'text?' },
  executer(ctx, a) {
    const { commande, e } = addition(ctx, a.p_order_id);
    exigerVente(e);
    exigerOuverte(commande);
    const b = ctx.base;
    const restent = payables(b, commande).length > 0;
    if (restent) exigerRole(e, RESPONSABLES, 'Des articles restent à régler : seul un responsable peut annuler cette addition.');
    const raison = motif(a.p_reason, restent ? 'Indiquez le motif de l\'annulation.' : null);
    const maintenant = ctx.base.horloge.iso();
    for (const l of b.filtrer('resto_order_lines', (x) => x.order_id === commande.id && !x.paid_sale_id && COMPTEES.has(String(x.status)))) {
      b.modifier('resto_order_lines', l, { status: 'annulee', cancelled_at: maintenant, cancel_reason: raison });
    }
    for (const t of b.filtrer('resto_prep_tickets', (x) => x.order_id === commande.id && ['hold', 'sent', 'in_progress'].includes(String(x.status)))) {
      b.modifier('resto_prep_tickets', t, { status: 'cancelled', cancel_reason: raison ?? 'Addition annulée' });
    }
    b.modifier('resto_orders', commande, { status: 'annulee', cancel_reason: raison, closed_at: maintenant });
  },
};

/** The line may still be taken off: counted and not paid. */
function retirable(ligne: Ligne) {
  if (ligne.paid_sale_id) throw refus('Cette ligne est déjà réglée : elle ne peut plus être retirée.');
  if (!COMPTEES.has(String(ligne.status))) throw refus('Cette ligne est déjà retirée de l\'addition.');
}

/** The goods have left: the line is in the kitchen or served. */
function dehors(ctx: Parameters<Fonction['executer']>[0], commande: Ligne, ligne: Ligne) {
  return ligne.status === 'servie' || lignesEnCuisine(ctx.base, commande).has(ligne.id as string);
}

/** Takes the line's goods out of the bill's warehouse (an offered or lost dish). */
function sortirMatiere(ctx: Parameters<Fonction['executer']>[0], e: ReturnType<typeof addition>['e'], commande: Ligne, ligne: Ligne, genre: string) {
  const b = ctx.base;
  const produit = b.trouver('products', (p) => p.id === ligne.product_id);
  if (!produit) return;
  const entrepot = (commande.warehouse_id as string | null) ?? null;
  for (const [id, q] of effetOptions(b, produit, Number(ligne.quantity), optionsDeLigne(b, ligne))) {
    mouvementStock(b, e, id, entrepot, -arrondi(q), genre, ligne.id as string);
  }
}

function marquer(ctx: Parameters<Fonction['executer']>[0], ligne: Ligne, statut: string, raison: string | null) {
  ctx.base.modifier('resto_order_lines', ligne, { status: statut, cancelled_at: ctx.base.horloge.iso(), cancel_reason: raison });
}

export const annuler_ligne_commande: Fonction = {
  parametres: { p_line_id: 'uuid', p_reason: 'text?' },
  executer(ctx, a) {
    const { ligne, commande } = ligneDeCommande(ctx, a.p_line_id);
    retirable(ligne);
    if (dehors(ctx, commande, ligne)) throw refus('Cette ligne est déjà partie en cuisine. Choisissez « Offert » ou « Casse ».');
    marquer(ctx, ligne, 'annulee', motif(a.p_reason, null));
  },
};

export const offrir_ligne_commande: Fonction = {
  parametres: { p_line_id: 'uuid', p_reason: 'text' },
  executer(ctx, a) {
    const { ligne, commande, e } = ligneDeCommande(ctx, a.p_line_id);
    retirable(ligne);
    const raison = motif(a.p_reason, 'Indiquez pourquoi cette ligne est offerte.');
    if (zonesActives(ctx.base, e).length > 0 && !dehors(ctx, commande, ligne)) {
      throw refus('Envoyez d\'abord cette ligne en cuisine : un plat offert se prépare comme les autres.');
    }
    marquer(ctx, ligne, 'offerte', raison);
    sortirMatiere(ctx, e, commande, ligne, 'offert');
  },
};

export const perdre_ligne_commande: Fonction = {
  parametres: { p_line_id: 'uuid', p_reason: 'text' },
  executer(ctx, a) {
    const { ligne, commande, e } = ligneDeCommande(ctx, a.p_line_id);
    retirable(ligne);
    const raison = motif(a.p_reason, 'Indiquez la cause de la casse ou de la perte.');
    marquer(ctx, ligne, 'perdue', raison);
    sortirMatiere(ctx, e, commande, ligne, 'perte');
  },
};
