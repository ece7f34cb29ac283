// Counts one product: the theoretical quantity is the warehouse's stock at this moment; counting a
// product again replaces its line. Answers the theoretical quantity.
import { refus } from '../erreurs.ts';
import { colonnesEspace, type Fonction } from './outils.ts';
import { comptageOuvert } from './comptage.ts';
import { produitSuivi, quantiteEn } from './outils_stock.ts';

export const save_stock_count_line: Fonction = {
  parametres: { p_count_id: 'uuid', p_product_id: 'uuid', p_counted: 'numeric' },
  executer(ctx, a) {
    const { comptage, e } = comptageOuvert(ctx, a.p_count_id);
    const b = ctx.base;
    const produit = produitSuivi(b, e, a.p_product_id);
    const compte = a.p_counted as number;
    if (compte < 0) throw refus('La quantité ne peut pas être négative.');
    const theorique = quantiteEn(b, e, produit.id as string, (comptage.warehouse_id as string | null) ?? null);
    const valeurs = { theoretical_quantity: theorique, counted_quantity: compte, counted_at: ctx.base.horloge.iso() };
    const ligne = b.trouver('stock_count_lines', (l) => l.count_id === comptage.id && l.product_id === produit.id);
    if (ligne) b.modifier('stock_count_lines', ligne, valeurs);
    else b.inserer('stock_count_lines', { ...colonnesEspace(e), count_id: comptage.id, product_id: produit.id, ...valeurs });
    return theorique;
  },
};
