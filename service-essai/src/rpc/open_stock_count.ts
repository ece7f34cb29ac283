// Opens a stock count of a warehouse (one open count at most per workspace).
import { refus } from '../erreurs.ts';
import { colonnesEspace, dansEspace, espace, texteFacultatif, type Fonction } from './outils.ts';
import { entrepotAppel, exigerGestionStock } from './outils_stock.ts';

export const open_stock_count: Fonction = {
  parametres: { p_org: 'uuid?', p_warehouse_id: 'uuid?', p_label: 'text?', p_category_id: 'uuid?' },
  executer(ctx, a) {
    const e = espace(ctx, a.p_org);
    exigerGestionStock(e, 'Votre rôle ne permet pas de compter le stock.');
    const b = ctx.base;
    if (b.trouver('stock_counts', (c) => dansEspace(e)(c) && c.status === 'open')) throw refus('Un comptage est déjà en cours dans cet espace.');
    const entrepot = entrepotAppel(b, e, a.p_warehouse_id, "Choisissez l'entrepôt à compter.");
    let categorie: string | null = null;
    if (a.p_category_id != null) {
      const c = b.trouver('categories', (l) => dansEspace(e)(l) && l.id === a.p_category_id);
      if (!c) throw refus('Catégorie introuvable.');
      categorie = c.id as string;
    }
    const c = b.inserer('stock_counts', { ...colonnesEspace(e), warehouse_id: entrepot, category_id: categorie, label: texteFacultatif(a.p_label) });
    return c.id;
  },
};
