// Receives goods against a purchase order, in part or in full: each line given enters its quantity
// into the order's warehouse at the price paid (or the ordered cost); the order becomes partly
// received, or received when nothing waits any more. Lot-tracked products enter under a lot dated
// of the day, without expiry.
import { refus } from '../erreurs.ts';
import { colonnesEspace, dateLocale, entrepotParDefaut, fuseauEspace, mouvementStock, nombre, utilisateur, uuid, type Args, type Fonction } from './outils.ts';
import { espaceDeLigne, exigerGestionStock, millieme, quantiteEn } from './outils_stock.ts';
import { entrerLot, suivreCouts } from './record_supply.ts';

export const receive_purchase_order: Fonction = {
  parametres: { p_order_id: 'uuid', p_lines: 'jsonb' },
  executer(ctx, a) {
    const uid = utilisateur(ctx);
    const b = ctx.base;
    const commande = b.trouver('purchase_orders', (c) => c.id === a.p_order_id);
    if (!commande) throw refus('Commande introuvable.');
    const e = espaceDeLigne(commande, uid, ctx.qui.roles);
    exigerGestionStock(e, 'Votre rôle ne permet pas de réceptionner de marchandise.');
    if (!['draft', 'sent', 'partial'].includes(String(commande.status))) throw refus("Cette commande n'attend plus de marchandise.");
    const brutes = Array.isArray(a.p_lines) ? (a.p_lines as Args[]) : [];
    if (brutes.length === 0) throw refus('Indiquez au moins une quantité reçue.');
    const entrepot = e.org ? ((commande.warehouse_id as string | null) ?? entrepotParDefaut(b, e)) : null;
    const jour = dateLocale(ctx.base.horloge.iso(), fuseauEspace(b, e));
    for (const brute of brutes) {
      if (typeof brute !== 'object' || brute === null) throw refus('Ligne de réception invalide.');
      const id = uuid(brute.line_id);
      const ligne = b.trouver('purchase_order_lines', (l) => l.id === id && l.order_id === commande.id);
      if (!ligne) throw refus("Cette ligne n'appartient pas à la commande.");
      const quantite = nombre(brute.quantity);
      if (!(quantite > 0)) throw refus('La quantité reçue doit être strictement positive.');
      const produit = b.trouver('products', (p) => p.id === ligne.product_id);
      if (!produit) throw refus(`Produit supprimé depuis la commande, à régler sur Quillmark web : ${ligne.product_name}.`);
      const cout = brute.unit_cost == null ? Number(ligne.unit_cost ?? produit.cost_price ?? 0) : nombre(brute.unit_cost);
      if (!(cout >= 0)) throw refus("Le prix d'achat ne peut pas être négatif.");
      const avant = quantiteEn(b, e, produit.id as string, entrepot);
      const lot = produit.tracks_lots === true ? entrerLot(b, e, produit.id as string, entrepot, jour, null, quantite) : null;
      const reception = b.inserer('supplies', {
        ...colonnesEspace(e), product_id: produit.id, warehouse_id: entrepot, supplier_id: commande.supplier_id, quantity: quantite,
        unit_price: cout, lot_id: lot?.id ?? null, purchase_order_id: commande.id, created_by: uid,
      });
      mouvementStock(b, e, produit.id as string, entrepot, quantite, 'supply', reception.id as string);
      if (cout > 0) suivreCouts(b, produit, avant, quantite, cout);
      b.modifier('purchase_order_lines', ligne, { quantity_received: millieme(Number(ligne.quantity_received) + quantite) });
    }
    const reliquats = b.filtrer('purchase_order_lines', (l) => l.order_id === commande.id && Number(l.quantity_received) < Number(l.quantity_ordered)).length;
    b.modifier('purchase_orders', commande, { status: reliquats === 0 ? 'received' : 'partial' });
    return { lignes_recues: brutes.length, reliquats };
  },
};
