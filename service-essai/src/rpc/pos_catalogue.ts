// The counter's catalogue: active products with their stock in the warehouse, packagings,
// option groups and prices per price list.
import { dansEspace, entrepotParDefaut, espace, type Fonction } from './outils.ts';

export const pos_catalogue: Fonction = {
  parametres: { p_org: 'uuid?', p_warehouse: 'uuid?' },
  executer(ctx, a) {
    const e = espace(ctx, a.p_org);
    const b = ctx.base;
    const dedans = dansEspace(e);
    const entrepot = e.org ? ((a.p_warehouse as string | null) ?? entrepotParDefaut(b, e)) : null;
    const parPosition = (x: Record<string, unknown>, y: Record<string, unknown>) => Number(x.position) - Number(y.position);
    return b.filtrer('products', (p) => dedans(p) && p.is_active === true)
      .sort((x, y) => String(x.name).localeCompare(String(y.name), 'fr'))
      .map((p) => {
        const stock = b.trouver('stocks', (s) => dedans(s) && s.product_id === p.id && (s.warehouse_id ?? null) === entrepot);
        return {
          id: p.id, name: p.name, unit: p.unit, sku: p.sku, barcode: p.barcode, image_url: p.image_url,
          unit_price: p.unit_price, available_qty: Number(stock?.current_quantity ?? 0), tracks_stock: p.tracks_stock,
          packagings: b.filtrer('product_packagings', (k) => k.product_id === p.id && k.is_active === true && k.is_sellable === true)
            .sort(parPosition)
            .map((k) => ({ id: k.id, label: k.label, content_quantity: k.content_quantity, sale_price: k.sale_price, barcode: k.barcode })),
          option_groups: b.filtrer('product_option_groups', (g) => g.product_id === p.id).sort(parPosition).map((g) => ({
            id: g.id, name: g.name, selection_kind: g.selection_kind, min_select: g.min_select, max_select: g.max_select,
            stock_effect: g.stock_effect,
            options: b.filtrer('product_options', (o) => o.group_id === g.id).sort(parPosition).map((o) => ({
              id: o.id, name: o.name, price_delta: o.price_delta, is_default: o.is_default,
              linked_product_id: o.linked_product_id, quantity_factor: o.quantity_factor,
            })),
          })),
          menu_prices: b.filtrer('menu_prices', (m) => m.product_id === p.id).map((m) => ({ price_list_id: m.price_list_id, price: m.price })),
        };
      });
  },
};
