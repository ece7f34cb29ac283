// Creates a product with its opening stock, under the id the till chose (so a retry is harmless).
import { refus } from '../erreurs.ts';
import { arrondi, colonnesEspace, entrepotParDefaut, espace, mouvementStock, nombre, texte, texteFacultatif, type Args, type Fonction } from './outils.ts';

export const create_product_with_stock: Fonction = {
  parametres: { p_product_id: 'uuid', p_product: 'jsonb', p_initial_quantity: 'numeric?', p_org: 'uuid?' },
  executer(ctx, a) {
    const e = espace(ctx, a.p_org);
    const id = a.p_product_id as string;
    const b = ctx.base;
    if (b.trouver('products', (p) => p.id === id)) throw refus('Ce produit a déjà été créé.');
    const p = (a.p_product ?? {}) as Args;
    const nom = texte(p.name);
    if (!nom) throw refus("Le nom de l'article est obligatoire.");
    const prix = nombre(p.unit_price ?? 0);
    if (prix < 0) throw refus('Le prix ne peut pas être négatif.');
    const quantite = (a.p_initial_quantity as number | null) ?? 0;
    if (quantite < 0) throw refus('La quantité ne peut pas être négative.');
    b.inserer('products', {
      id, ...colonnesEspace(e), name: nom, unit: texteFacultatif(p.unit) ?? 'unité', unit_price: arrondi(prix),
      cost_price: p.cost_price ?? null, minimum_quantity: p.minimum_quantity ?? 0,
      barcode: texteFacultatif(p.barcode), tracks_lots: p.tracks_lots === true,
    });
    if (quantite > 0) mouvementStock(b, e, id, entrepotParDefaut(b, e), quantite, 'initial', id);
  },
};
