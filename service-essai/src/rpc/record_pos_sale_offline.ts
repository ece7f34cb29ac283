// Records a counter sale, idempotent on the till's reference: a second call with the same
// reference answers the first sale with `rejoue` true. Takes the stock out of the session's
// warehouse and numbers the receipt within the cash session.
import { randomUUID } from 'node:crypto';
import type { Ligne } from '../base.ts';
import { refus } from '../erreurs.ts';
import {
  arrondi, colonnesEspace, dansEspace, effetOptions, espace, mouvementStock, nombre, texte, texteFacultatif, uuid,
  type Args, type ContexteRpc, type Espace, type Fonction,
} from './outils.ts';

const MOYENS = ['cash', 'mobile_money', 'card', 'credit'];

interface LigneVente { produit: Ligne; quantite: number; prixUnitaire: number; conditionnement: Ligne | null; options: Ligne[]; note: string | null }

const resultat = (v: Ligne, rejoue: boolean) => ({
  sale_id: v.id, receipt_number: v.receipt_number, total: v.total, change_due: v.change_due, rejoue,
});

function lireLignes(ctx: ContexteRpc, e: Espace, brutes: unknown): LigneVente[] {
  if (!Array.isArray(brutes) || brutes.length === 0) throw refus('La vente ne contient aucune ligne.');
  const dedans = dansEspace(e);
  return brutes.map((l: Args) => {
    if (typeof l !== 'object' || l === null) throw refus('Ligne de vente invalide.');
    const idProduit = uuid(l.product_id);
    const produit = ctx.base.trouver('products', (p) => dedans(p) && p.id === idProduit);
    if (!produit) throw refus('Article introuvable dans cet espace.');
    const quantite = nombre(l.quantity);
    const prixUnitaire = nombre(l.unit_price);
    if (!(quantite > 0)) throw refus('La quantité doit être positive.');
    if (!(prixUnitaire >= 0)) throw refus('Le prix ne peut pas être négatif.');
    let conditionnement: Ligne | null = null;
    if (l.packaging_id != null) {
      const idConditionnement = uuid(l.packaging_id);
      conditionnement = ctx.base.trouver('product_packagings', (k) => k.id === idConditionnement && k.product_id === produit.id) ?? null;
      if (!conditionnement) throw refus('Conditionnement introuvable pour cet article.');
    }
    const groupes = new Set(ctx.base.filtrer('menu_option_groups', (g) => g.product_id === produit.id).map((g) => g.id));
    const options = (Array.isArray(l.option_ids) ? l.option_ids : []).map((brut) => {
      const id = uuid(brut);
      const o = ctx.base.trouver('menu_options', (x) => x.id === id && groupes.has(x.group_id));
      if (!o) throw refus('Option introuvable pour cet article.');
      return o;
    });
    return { produit, quantite, prixUnitaire, conditionnement, options, note: texteFacultatif(l.note) };
  });
}

/** What a line takes out of stock, per tracked product (packagings, doses and linked sides included). */
const effetLigne = (ctx: ContexteRpc, l: LigneVente) =>
  effetOptions(ctx.base, l.produit, l.quantite * (l.conditionnement ? Number(l.conditionnement.content_quantity) : 1), l.options);

function sortirStock(ctx: ContexteRpc, e: Espace, entrepot: string | null, l: LigneVente, vente: string) {
  for (const [produit, quantite] of effetLigne(ctx, l)) mouvementStock(ctx.base, e, produit, entrepot, -arrondi(quantite), 'sale', vente);
}

/** Refuses a sale that takes more than the warehouse holds, unless the workspace allows negative stock. */
function verifierStock(ctx: ContexteRpc, e: Espace, entrepot: string | null, lignes: LigneVente[]) {
  const dedans = dansEspace(e);
  const inventaire = ctx.base.trouver('inventory_settings', (r) => dedans(r) && (!e.org || r.user_id == null));
  if (inventaire?.allow_negative_stock === true) return;
  const cumul = new Map<string, number>();
  for (const l of lignes) for (const [id, q] of effetLigne(ctx, l)) cumul.set(id, arrondi((cumul.get(id) ?? 0) + q));
  for (const [id, quantite] of cumul) {
    const produit = ctx.base.trouver('products', (p) => p.id === id)!;
    const stock = ctx.base.trouver('stocks', (s) => dedans(s) && s.product_id === id && (s.warehouse_id ?? null) === entrepot);
    const dispo = Number(stock?.current_quantity ?? 0);
    if (quantite > dispo) throw refus(`Stock insuffisant pour « ${produit.name} » : ${dispo} ${produit.unit ?? ''} disponible(s).`.replace('  ', ' '));
  }
}

export const record_pos_sale_offline: Fonction = {
  parametres: {
    p_client_reference: 'text', p_sold_at: 'timestamptz?', p_org: 'uuid?', p_lines: 'jsonb',
    p_payment_method: 'text', p_amount_paid: 'numeric?', p_discount: 'numeric?', p_client_id: 'uuid?',
    p_customer_name: 'text?', p_note: 'text?', p_context: 'jsonb?',
  },
  executer(ctx, a) {
    const e = espace(ctx, a.p_org);
    const b = ctx.base;
    const reference = texte(a.p_client_reference);
    if (!reference) throw refus('Référence de vente absente.');
    const deja = b.trouverPar('pos_sales', ['client_reference'], [reference]);
    if (deja) {
      if (!dansEspace(e)(deja)) throw refus('Cette référence de vente appartient à un autre espace.');
      return resultat(deja, true);
    }
    if (ctx.pannes.refusProchaineVente !== null) {
      const message = ctx.pannes.refusProchaineVente;
      ctx.pannes.refusProchaineVente = null;
      throw refus(message);
    }
    const moyen = String(a.p_payment_method);
    if (!MOYENS.includes(moyen)) throw refus('Moyen de paiement inconnu.');
    const dedans = dansEspace(e);
    const session = b.trouver('cash_register_sessions', (s) => dedans(s) && s.user_id === e.userId && s.status === 'open');
    if (!session) throw refus('Aucune caisse ouverte : ouvrez la caisse avant d\'encaisser.');
    const lignes = lireLignes(ctx, e, a.p_lines);
    verifierStock(ctx, e, (session.warehouse_id as string) ?? null, lignes);
    const reglages = b.trouver('pos_settings', (r) => dedans(r) && (!e.org || r.user_id == null));
    let client: Ligne | undefined;
    if (a.p_client_id != null) {
      client = b.trouver('clients', (c) => dedans(c) && c.id === a.p_client_id);
      if (!client) throw refus('Client introuvable.');
    }
    if (moyen === 'credit' && !client && reglages?.require_client_for_credit !== false) {
      throw refus('Une vente à crédit demande un client.');
    }
    const sousTotal = arrondi(lignes.reduce((s, l) => s + l.quantite * l.prixUnitaire, 0));
    const remise = arrondi((a.p_discount as number | null) ?? 0);
    if (remise < 0 || remise > sousTotal) throw refus('Remise invalide.');
    const total = arrondi(sousTotal - remise);
    const recu = moyen === 'cash' ? arrondi((a.p_amount_paid as number | null) ?? 0) : moyen === 'credit' ? 0 : total;
    if (moyen === 'cash' && recu < total) throw refus('Montant reçu insuffisant.');
    const venduLe = (a.p_sold_at as string | null) ?? ctx.base.horloge.iso();
    const contexte = (a.p_context ?? {}) as Args;
    const idListe = contexte.price_list_id == null ? null : uuid(contexte.price_list_id);
    const liste = idListe ? b.trouver('menu_price_lists', (m) => dedans(m) && m.id === idListe) : undefined;

    const rang = Number(session.receipt_seq) + 1;
    b.modifier('cash_register_sessions', session, { receipt_seq: rang, sale_count: Number(session.sale_count) + 1 });
    const vente = b.inserer('pos_sales', {
      id: randomUUID(), ...colonnesEspace(e), session_id: session.id, warehouse_id: session.warehouse_id,
      client_id: client?.id ?? null, client_reference: reference,
      // The till prints the ticket prefix itself before the number.
      receipt_number: `${session.code}-${String(rang).padStart(4, '0')}`,
      status: 'completed', subtotal: sousTotal, discount: remise, total, payment_method: moyen,
      amount_paid: recu, change_due: moyen === 'cash' ? arrondi(recu - total) : 0,
      customer_name: texteFacultatif(a.p_customer_name), note: texteFacultatif(a.p_note), sold_at: venduLe,
      price_list_id: liste?.id ?? null, price_list_label: liste?.name ?? null,
    });
    lignes.forEach((l, position) => {
      const k = l.conditionnement;
      const libelle = [l.produit.name, k?.label, ...l.options.map((o) => o.name)].filter(Boolean).join(' · ');
      b.inserer('pos_sale_items', {
        ...colonnesEspace(e), sale_id: vente.id, product_id: l.produit.id, product_name: l.produit.name,
        line_label: libelle, unit: l.produit.unit, quantity: l.quantite, unit_price: l.prixUnitaire,
        total_value: arrondi(l.quantite * l.prixUnitaire), packaging_id: k?.id ?? null, packaging_label: k?.label ?? null,
        packaging_content: k?.content_quantity ?? null, packaging_count: k ? l.quantite : null,
        packaging_unit_price: k ? l.prixUnitaire : null, option_ids: l.options.map((o) => o.id), note: l.note, position,
      });
      sortirStock(ctx, e, (session.warehouse_id as string) ?? null, l, vente.id as string);
    });
    return resultat(vente, false);
  },
};
