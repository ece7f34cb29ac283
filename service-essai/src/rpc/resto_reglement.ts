// Settling a bill in full or by lines and quantities: one sale in the cashier's open session,
// idempotent on the till's reference, the stock out of the bill's warehouse at that moment. A line
// settled in part is split: the settled quantity becomes its own paid line.
import { randomUUID } from 'node:crypto';
import type { Ligne } from '../base.ts';
import { refus } from '../erreurs.ts';
import { arrondi, colonnesEspace, dansEspace, effetOptions, mouvementStock, nombre, optionsDeLigne, texte, uuid, type Args, type ContexteRpc, type Espace, type Fonction } from './outils.ts';
import { addition, exigerOuverte, exigerVente, fermerSiReglee, payables, totauxCommande } from './resto_outils.ts';

const MOYENS = ['cash', 'mobile_money', 'card', 'credit'];

function resultat(b: ContexteRpc['base'], vente: Ligne, commande: Ligne, rejoue: boolean) {
  return {
    sale_id: vente.id, receipt_number: vente.receipt_number, total: vente.total, change_due: vente.change_due, rejoue,
    order_status: commande.status, reste_a_payer: totauxCommande(b, commande).remaining,
  };
}

/** The chosen lines with the quantity settled; all payable lines when none are given. */
function choix(b: ContexteRpc['base'], commande: Ligne, brutes: unknown): { ligne: Ligne; quantite: number }[] {
  const aRegler = payables(b, commande);
  if (brutes == null) {
    if (aRegler.length === 0) throw refus('Rien à régler sur cette addition.');
    return aRegler.map((ligne) => ({ ligne, quantite: Number(ligne.quantity) }));
  }
  if (!Array.isArray(brutes) || brutes.length === 0) throw refus('Choisissez les articles à régler.');
  const vus = new Set<string>();
  return (brutes as Args[]).map((c) => {
    const id = uuid(c?.line_id);
    if (!id || vus.has(id)) throw refus('Un article est choisi deux fois.');
    vus.add(id);
    const ligne = aRegler.find((l) => l.id === id);
    if (!ligne) throw refus('Un article choisi n\'est plus à régler.');
    const quantite = c.quantity == null ? Number(ligne.quantity) : nombre(c.quantity);
    if (!(quantite > 0) || Math.abs(quantite * 100 - Math.round(quantite * 100)) > 1e-6) throw refus('Quantité à régler invalide.');
    if (quantite > Number(ligne.quantity)) throw refus('Quantité à régler supérieure à la quantité servie.');
    return { ligne, quantite };
  });
}

/** Takes the settled goods out of the warehouse (linked sides and doses included). */
function sortirStock(ctx: ContexteRpc, e: Espace, entrepot: string | null, ligne: Ligne, quantite: number, vente: string) {
  const b = ctx.base;
  const produit = b.trouver('products', (p) => p.id === ligne.product_id);
  if (!produit) return;
  for (const [id, q] of effetOptions(b, produit, quantite, optionsDeLigne(b, ligne))) mouvementStock(b, e, id, entrepot, -arrondi(q), 'sale', vente);
}

export const settle_resto_order: Fonction = {
  parametres: {
    p_order_id: 'uuid', p_lines: 'jsonb?', p_payment_method: 'text', p_amount_paid: 'numeric?', p_discount: 'numeric?',
    p_client_id: 'uuid?', p_client_reference: 'text',
  },
  executer(ctx, a) {
    const { commande, e } = addition(ctx, a.p_order_id);
    const b = ctx.base;
    const reference = texte(a.p_client_reference);
    if (!reference) throw refus('Référence de règlement absente.');
    const deja = b.trouverPar('pos_sales', ['client_reference'], [reference]);
    if (deja) {
      if (!dansEspace(e)(deja)) throw refus('Cette référence de vente appartient à un autre espace.');
      return resultat(b, deja, commande, true);
    }
    exigerVente(e);
    exigerOuverte(commande);
    const moyen = String(a.p_payment_method);
    if (!MOYENS.includes(moyen)) throw refus('Moyen de paiement inconnu.');
    const dedans = dansEspace(e);
    const session = b.trouver('cash_register_sessions', (s) => dedans(s) && s.user_id === e.userId && s.status === 'open');
    if (!session) throw refus('Aucune caisse ouverte : ouvrez la caisse avant d\'encaisser.');
    if (commande.warehouse_id && session.warehouse_id && commande.warehouse_id !== session.warehouse_id) {
      throw refus('Cette addition sort d\'un autre entrepôt que celui de votre caisse.');
    }
    const choisis = choix(b, commande, a.p_lines);
    if (Number(a.p_discount ?? 0) !== 0) throw refus('Pas de remise sur une addition.');
    const reglages = b.trouver('pos_settings', (r) => dedans(r) && (!e.org || r.user_id == null));
    let client: Ligne | undefined;
    if (a.p_client_id != null) {
      client = b.trouver('clients', (c) => dedans(c) && c.id === a.p_client_id);
      if (!client) throw refus('Client introuvable.');
    } else if (commande.client_id) {
      client = b.trouver('clients', (c) => c.id === commande.client_id);
    }
    if (moyen === 'credit' && !client && reglages?.require_client_for_credit !== false) throw refus('Une vente à crédit demande un client.');
    const montantDe = (c: { ligne: Ligne; quantite: number }) =>
      c.quantite === Number(c.ligne.quantity) ? Number(c.ligne.total_value) : arrondi(c.quantite * Number(c.ligne.unit_price));
    const total = arrondi(choisis.reduce((s, c) => s + montantDe(c), 0));
    const recu = moyen === 'cash' ? arrondi((a.p_amount_paid as number | null) ?? total) : moyen === 'credit' ? 0 : total;
    if (moyen === 'cash' && recu < total) throw refus('Montant reçu insuffisant.');
    const liste = commande.price_list_id ? b.trouver('menu_price_lists', (l) => l.id === commande.price_list_id) : undefined;
    const table = commande.table_id ? b.trouver('resto_tables', (t) => t.id === commande.table_id) : undefined;

    const rang = Number(session.receipt_seq) + 1;
    b.modifier('cash_register_sessions', session, { receipt_seq: rang, sale_count: Number(session.sale_count) + 1 });
    const entrepot = (commande.warehouse_id as string | null) ?? (session.warehouse_id as string | null) ?? null;
    const vente = b.inserer('pos_sales', {
      id: randomUUID(), ...colonnesEspace(e), session_id: session.id, warehouse_id: entrepot, client_id: client?.id ?? null,
      client_reference: reference, receipt_number: `${session.code}-${String(rang).padStart(4, '0')}`, status: 'completed',
      subtotal: total, discount: 0, total, payment_method: moyen, amount_paid: recu, change_due: moyen === 'cash' ? arrondi(recu - total) : 0,
      customer_name: commande.customer_name ?? null, note: `${table ? `Table ${table.label}` : 'Sans table'} · ${commande.code}`,
      price_list_id: liste?.id ?? null, price_list_label: liste?.name ?? null,
    });
    choisis.forEach((c, position) => {
      let payee = c.ligne;
      if (c.quantite < Number(c.ligne.quantity)) {
        const reste = arrondi(Number(c.ligne.quantity) - c.quantite);
        const montant = montantDe(c);
        b.modifier('resto_order_lines', c.ligne, { quantity: reste, total_value: arrondi(Number(c.ligne.total_value) - montant) });
        const { id: _id, ...copie } = c.ligne;
        payee = b.inserer('resto_order_lines', { ...copie, id: randomUUID(), quantity: c.quantite, total_value: montant, split_from_line_id: c.ligne.id });
      }
      b.modifier('resto_order_lines', payee, { paid_sale_id: vente.id });
      b.inserer('pos_sale_items', {
        ...colonnesEspace(e), sale_id: vente.id, product_id: payee.product_id, product_name: payee.product_name,
        line_label: payee.line_label ?? payee.product_name, unit: payee.unit, quantity: payee.quantity, unit_price: payee.unit_price,
        total_value: payee.total_value, option_ids: ((payee.options ?? []) as Args[]).map((o) => o.option_id), note: payee.note, position,
      });
      sortirStock(ctx, e, entrepot, payee, Number(payee.quantity), vente.id as string);
    });
    fermerSiReglee(b, commande);
    return resultat(b, vente, commande, false);
  },
};
