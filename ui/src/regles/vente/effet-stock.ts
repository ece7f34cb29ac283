// What one sold line takes out of stock, per product, for the counter's tiles and checks. The
// service's database moves stock by the same rule (its tests read the same case table), so the
// counter never accepts a cart the service would refuse.

export interface OptionStock {
  stockEffect: 'multiply' | 'add' | string;
  quantityFactor: number;
  linkedProductId: string | null;
}

/**
 * `base` is the line's quantity in base units (packagings counted by their content). A chosen option
 * of a "multiply" group multiplies the product itself by its factor (a double dose takes two); an
 * option linked to a product takes base × its factor when its group adds, base × 1 when it
 * multiplies. Quantities are not rounded here; nothing at or below 0 is listed.
 */
export function effetStock(produit: string, base: number, options: readonly OptionStock[]): Map<string, number> {
  const effet = new Map<string, number>();
  const ajouter = (id: string, q: number) => {
    if (q > 0) effet.set(id, (effet.get(id) ?? 0) + q);
  };
  let facteur = 1;
  for (const o of options) if (o.stockEffect === 'multiply') facteur *= Number(o.quantityFactor ?? 1);
  ajouter(produit, base * facteur);
  for (const o of options) {
    if (!o.linkedProductId) continue;
    ajouter(o.linkedProductId, o.stockEffect === 'multiply' ? base : base * Number(o.quantityFactor ?? 1));
  }
  return effet;
}
