// Sets a product's stock in a warehouse to the counted quantity; the difference is recorded as a
// correction movement (none when nothing changes).
import { refus } from '../erreurs.ts';
import { espace, mouvementStock, texteFacultatif, type Fonction } from './outils.ts';
import { entrepotAppel, exigerGestionStock, millieme, produitSuivi, quantiteEn } from './outils_stock.ts';

export const apply_stock_correction: Fonction = {
  parametres: { p_product_id: 'uuid', p_new_quantity: 'numeric', p_note: 'text?', p_org: 'uuid?', p_warehouse_id: 'uuid?' },
  executer(ctx, a) {
    const e = espace(ctx, a.p_org);
    exigerGestionStock(e, 'Votre rôle ne permet pas de corriger le stock.');
    const b = ctx.base;
    const produit = produitSuivi(b, e, a.p_product_id);
    const nouveau = a.p_new_quantity as number;
    if (nouveau < 0) throw refus('La quantité ne peut pas être négative.');
    const entrepot = entrepotAppel(b, e, a.p_warehouse_id, "Choisissez l'entrepôt à corriger.");
    const ecart = millieme(nouveau - quantiteEn(b, e, produit.id as string, entrepot));
    if (ecart !== 0) mouvementStock(b, e, produit.id as string, entrepot, ecart, 'correction', null, texteFacultatif(a.p_note));
    return null;
  },
};
