// Creates a product with its opening stock, under the id the till chose (so a retry is harmless).
import { refus } from '../erreurs.ts';
import { arrondi, colonnesEspace, entrepotParDefaut, espace, mouvementStock, nombre, texte, texteFacultatif, uuid, type Args, type Fonction } from './outils.ts';

export const create_product_with_stock: Fonction = {
  parametres: { p_product_id: 'requis', p_product: 'requis', p_initial_quantity: 'optionnel', p_org: 'optionnel' },
  executer(ctx, a) {
    const e = espace(ctx, a.p_org);
    const id = uuid(a.p_product_id, 'p_product_id');
    const b = ctx.base;
    if (b.trouver('products', (p) => p.id === id)) throw refus('Ce produit a déjà été créé.');
    const p = (a.p_product ?? {}) as Args;
    const nom = texte(p.name, 'name').trim();
    if (!nom) throw refus("Le nom de l'article est obligatoire.");
    const prix = nombre(p.unit_price ?? 0, 'unit_price');
    if (prix < 0) throw refus('Le prix ne peut pas être négatif.');
    const quantite = a.p_initial_quantity == null ? 0 : nombre(a.p_initial_quantity, 'p_initial_quantity');
    if (quantite < 0) throw refus('La quantité ne peut pas être négative.');
    b.transaction(() => {
      b.inserer('products', {
        id, ...colonnesEspace(e), name: nom, unit: texteFacultatif(p.unit) ?? 'unité', unit_price: arrondi(prix),
        cost_price: p.cost_price == null ? null : nombre(p.cost_price, 'cost_price'),
        minimum_quantity: p.minimum_quantity == null ? 0 : nombre(p.minimum_quantity, 'minimum_quantity'),
        barcode: texteFacultatif(p.barcode), tracks_lots: p.tracks_lots === true,
      });
      if (quantite > 0) mouvementStock(b, e, id, entrepotParDefaut(b, e), quantite, 'initial', id);
    });
  },
};
