// The demo shop's stock life: suppliers, purchase orders waiting for goods (one sent, one partly
// received, one draft), a lot-tracked wine with its lots, and thirty days of sales movements whose
// rhythm makes a few products run short (braised chicken, porcupine, Heineken) so that the stock
// windows and alerts have something to say.
import type { Base } from './base.ts';
import { COMPTES, DEMO } from './demo.ts';

const ident = (genre: number, n: number) =>
  `${genre.toString(16).padStart(8, '0')}-0000-4000-8000-${n.toString(16).padStart(12, '0')}`;
const produit = (n: number) => ident(5, n + 1);

export const DEMO_STOCK = {
  fournisseurs: { brasserie: ident(18, 1), cave: ident(18, 2), marche: ident(18, 3) },
  commandes: { envoyee: ident(19, 1), partielle: ident(19, 2), brouillon: ident(19, 3) },
  vinBordeaux: produit(15),
  /** Barcode of the crate of 12 Régab. */
  codeCasierRegab: '3000000000001',
};

// product index, sold per day on average (the first numbers of the catalogue in demo.ts)
const RYTHMES: [number, number][] = [
  [0, 18], [1, 12], [2, 6], [3, 4], [4, 8], [5, 30], [6, 9], [7, 6], [8, 4], [9, 3], [10, 10], [11, 7],
  [15, 0.5], [17, 0.3], [19, 0.4], [21, 0.3], [25, 7], [26, 3], [27, 5], [28, 2], [29, 2], [30, 2], [31, 1],
  [32, 9], [33, 6], [34, 8], [35, 4], [36, 3],
];

export function semerStock(base: Base) {
  const org = DEMO.organisation;
  const qui = { organization_id: org, user_id: COMPTES.proprietaire.id };
  const f = DEMO_STOCK.fournisseurs;
  base.inserer('suppliers', { id: f.brasserie, ...qui, name: 'Brasseries du Gabon' });
  base.inserer('suppliers', { id: f.cave, ...qui, name: 'Cave de l\'Estuaire' });
  base.inserer('suppliers', { id: f.marche, ...qui, name: 'Marché de Mont-Bouët' });

  // Crates and packs carry their own barcode, as delivered.
  [1, 2, 3, 4, 10].forEach((k) => {
    const colis = base.trouver('product_packagings', (l) => l.id === ident(7, k));
    if (colis) base.modifier('product_packagings', colis, { barcode: `30000000000${String(k).padStart(2, '0')}` });
  });

  // The Bordeaux follows its lots (expiry does not matter for wine, the vintage does).
  base.modifier('products', base.trouver('products', (p) => p.id === DEMO_STOCK.vinBordeaux)!, { tracks_lots: true });
  base.inserer('lots', { ...qui, product_id: DEMO_STOCK.vinBordeaux, warehouse_id: DEMO.entrepot, lot_number: 'BX-2022-07', quantity: 24 });

  const jour = (decalage: number) => base.horloge.iso(decalage * 86400000).slice(0, 10);
  const il_y_a = (jours: number) => base.horloge.iso(-jours * 86400000);
  const c = DEMO_STOCK.commandes;
  base.inserer('purchase_orders', { id: c.envoyee, ...qui, supplier_id: f.brasserie, warehouse_id: DEMO.entrepot, reference: 'BC-0012', status: 'sent', expected_at: jour(1), created_at: il_y_a(3) });
  base.inserer('purchase_orders', { id: c.partielle, ...qui, supplier_id: f.cave, warehouse_id: DEMO.entrepot, reference: 'BC-0010', status: 'partial', expected_at: jour(-2), created_at: il_y_a(9) });
  base.inserer('purchase_orders', { id: c.brouillon, ...qui, supplier_id: f.marche, warehouse_id: DEMO.entrepot, reference: 'BC-0013', status: 'draft', expected_at: null, created_at: il_y_a(1) });
  const lignes: [string, number, string, number, number, number][] = [
    [c.envoyee, 0, 'Régab 65 cl', 96, 0, 550], [c.envoyee, 1, 'Castel 65 cl', 48, 0, 560], [c.envoyee, 5, 'Heineken 33 cl', 48, 0, 850],
    [c.envoyee, 6, 'Coca-Cola 33 cl', 24, 0, 380],
    [c.partielle, 21, 'Vodka Smirnoff 70 cl', 6, 2, 12000], [c.partielle, 19, 'Whisky Johnnie Walker Red 70 cl', 6, 0, 15000],
    [c.partielle, 15, 'Vin rouge Bordeaux 75 cl', 12, 12, 8500],
    [c.brouillon, 30, 'Porc-épic sauce arachide', 10, 0, 4000], [c.brouillon, 25, 'Poulet braisé', 30, 0, 0],
  ];
  lignes.forEach(([order_id, p, product_name, quantity_ordered, quantity_received, unit_cost], i) =>
    base.inserer('purchase_order_lines', { id: ident(20, i + 1), ...qui, order_id, product_id: produit(p), product_name, quantity_ordered, quantity_received, unit_cost: unit_cost || null, created_at: il_y_a(9 - i / 100) }));

  // Thirty days of sales (history only: the stock levels above are today's).
  let graine = 7;
  const hasard = () => ((graine = (graine * 16807) % 2147483647) / 2147483647);
  for (const [p, rythme] of RYTHMES) {
    for (let j = 1; j <= 30; j++) {
      const q = Math.round(rythme * (0.6 + 0.8 * hasard()));
      if (q <= 0) continue;
      base.inserer('stock_movements', { ...qui, product_id: produit(p), warehouse_id: DEMO.entrepot, quantity: -q, kind: 'sale', created_at: il_y_a(j - 0.2) });
    }
  }
}
