// Quantities already served or ordered at tables and not yet paid, per product.
import { arrondi, dansEspace, espace, type Fonction } from './outils.ts';

const RESERVANTES = new Set(['saisie', 'envoyee', 'servie']);

export const resto_reserved_quantities: Fonction = {
  parametres: { p_org: 'uuid?', p_warehouse: 'uuid?' },
  executer(ctx, a) {
    const e = espace(ctx, a.p_org);
    const dedans = dansEspace(e);
    const ouvertes = new Set(ctx.base.filtrer('resto_orders', (o) => dedans(o) && o.status === 'ouverte'
      && (a.p_warehouse == null || o.warehouse_id === a.p_warehouse)).map((o) => o.id));
    const totaux = new Map<string, number>();
    for (const l of ctx.base.filtrer('resto_order_lines', (l) => ouvertes.has(l.order_id) && !l.paid_sale_id && RESERVANTES.has(String(l.status)))) {
      totaux.set(l.product_id as string, (totaux.get(l.product_id as string) ?? 0) + Number(l.quantity));
    }
    return [...totaux].map(([product_id, reserved]) => ({ product_id, reserved: arrondi(reserved) }));
  },
};
