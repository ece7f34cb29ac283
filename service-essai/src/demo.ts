// The demo shop: a bar-restaurant in Libreville with its team, ~40 products in XAF, packagings,
// options, a price list with a schedule, clients with balances, till settings, tables and
// preparation zones; plus a neighbouring organisation (to show that nothing leaks across) and a
// personal-space user. Identifiers are fixed so that tests and demos can name them.
import type { Base } from './base.ts';
import { nouvelUtilisateur } from './magasin-auth.ts';
import { hacherUneFois } from './mots-de-passe.ts';
import { creerOrganisation } from './rpc/create_organization.ts';
import { semerStock } from './demo-stock.ts';
import { semerVentesDuMois } from './demo-ventes.ts';

const ident = (genre: number, n: number) =>
  `${genre.toString(16).padStart(8, '0')}-0000-4000-8000-${n.toString(16).padStart(12, '0')}`;

export interface CompteDemo { id: string; email: string; motDePasse: string; nom: string; role: string | null }

/**
 * The demo accounts. Their passwords are settings of the demo, published in the README; only their
 * hashes are stored (in the database, set each time the service opens it).
 */
export const COMPTES = {
  proprietaire: { id: ident(1, 1), email: 'proprietaire@maquis-essai.cm', motDePasse: 'Baobab-Proprio-1', nom: 'Awa Ndong', role: 'owner' },
  gerant: { id: ident(1, 2), email: 'gerant@maquis-essai.cm', motDePasse: 'Baobab-Gerant-2', nom: 'Paul Mba', role: 'manager' },
  caissiere: { id: ident(1, 3), email: 'clarisse@maquis-essai.cm', motDePasse: 'Baobab-Caisse-3', nom: 'Clarisse Obiang', role: 'cashier' },
  caissier: { id: ident(1, 4), email: 'junior@maquis-essai.cm', motDePasse: 'Baobab-Caisse-4', nom: 'Junior Ella', role: 'cashier' },
  personnel: { id: ident(1, 5), email: 'sandrine@boutique-essai.cm', motDePasse: 'Boutique-Perso-5', nom: 'Sandrine Nze', role: null },
  voisin: { id: ident(1, 6), email: 'patron@epicerie-essai.cm', motDePasse: 'Epicerie-Voisin-6', nom: 'Marc Essono', role: 'owner' },
} satisfies Record<string, CompteDemo>;

export const DEMO = {
  organisation: ident(2, 1),
  nomOrganisation: 'Maquis Le Baobab',
  organisationVoisine: ident(2, 2),
  entrepot: ident(3, 1),
  entrepotBar: ident(3, 2),
  listeHappyHour: ident(4, 1),
  /** A few named rows for tests: a beer with its crate, a dish with a side option, a client. */
  produits: {
    regab: ident(5, 1), casierRegab: ident(7, 1), pouletBraise: ident(5, 26), alloco: ident(5, 34),
    optionAlloco: ident(9, 2),
  },
  clientHotel: ident(10, 1),
  comptes: COMPTES,
};

const CATEGORIES = ['Bières', 'Sodas et eaux', 'Vins', 'Spiritueux', 'Cocktails', 'Plats', 'Accompagnements', 'Boissons chaudes'];

// name, category index, unit, price, cost, stock, tracks stock
const PRODUITS: [string, number, string, number, number, number, boolean][] = [
  ['Régab 65 cl', 0, 'bouteille', 800, 550, 240, true], ['Castel 65 cl', 0, 'bouteille', 800, 560, 180, true],
  ['33 Export 65 cl', 0, 'bouteille', 900, 600, 120, true], ['Guinness 33 cl', 0, 'bouteille', 1000, 700, 96, true],
  ['Beaufort Lager 33 cl', 0, 'bouteille', 700, 480, 144, true], ['Heineken 33 cl', 0, 'bouteille', 1200, 850, 72, true],
  ['Coca-Cola 33 cl', 1, 'bouteille', 600, 380, 150, true], ['Fanta orange 33 cl', 1, 'bouteille', 600, 380, 120, true],
  ['Sprite 33 cl', 1, 'bouteille', 600, 380, 90, true], ['Djino cocktail 33 cl', 1, 'bouteille', 600, 370, 110, true],
  ['Eau Andza 1,5 L', 1, 'bouteille', 700, 400, 200, true], ['Eau Akewa 50 cl', 1, 'bouteille', 400, 220, 180, true],
  ['Jus de bissap maison', 1, 'verre', 1000, 300, 0, false], ['Jus de gingembre maison', 1, 'verre', 1000, 300, 0, false],
  ['Vin rouge (verre)', 2, 'verre', 2000, 900, 0, false], ['Vin rouge Bordeaux 75 cl', 2, 'bouteille', 15000, 8500, 24, true],
  ['Vin blanc (verre)', 2, 'verre', 2000, 900, 0, false], ['Rosé Côtes de Provence 75 cl', 2, 'bouteille', 14000, 8000, 18, true],
  ['Whisky Johnnie Walker Red (verre)', 3, 'verre', 2500, 1100, 0, false], ['Whisky Johnnie Walker Red 70 cl', 3, 'bouteille', 25000, 15000, 12, true],
  ['Pastis 51 (verre)', 3, 'verre', 1500, 600, 0, false], ['Vodka Smirnoff 70 cl', 3, 'bouteille', 20000, 12000, 10, true],
  ['Mojito', 4, 'verre', 4000, 1500, 0, false], ['Caïpirinha', 4, 'verre', 4000, 1500, 0, false],
  ['Cocktail du Baobab', 4, 'verre', 4500, 1700, 0, false], ['Poulet braisé', 5, 'portion', 6000, 2800, 40, true],
  ['Poisson braisé (bar)', 5, 'portion', 7000, 3500, 25, true], ['Brochettes de bœuf', 5, 'portion', 3000, 1400, 60, true],
  ['Ndolé viande', 5, 'portion', 5000, 2200, 20, true], ['Nyembwé poulet', 5, 'portion', 5500, 2500, 20, true],
  ['Porc-épic sauce arachide', 5, 'portion', 8000, 4000, 8, true], ['Salade composée', 5, 'portion', 3500, 1200, 15, true],
  ['Frites', 6, 'portion', 1500, 400, 80, true], ['Alloco', 6, 'portion', 1500, 450, 60, true],
  ['Bâton de manioc', 6, 'pièce', 500, 200, 100, true], ['Riz blanc', 6, 'portion', 1000, 300, 50, true],
  ['Plantain vapeur', 6, 'portion', 1000, 350, 40, true], ['Café expresso', 7, 'tasse', 1000, 250, 0, false],
  ['Thé citronnelle', 7, 'tasse', 800, 150, 0, false], ['Chocolat chaud', 7, 'tasse', 1200, 400, 0, false],
];

const produit = (n: number) => ident(5, n + 1);

function seedOrganisation(base: Base) {
  const org = DEMO.organisation;
  creerOrganisation(base, DEMO.nomOrganisation, COMPTES.proprietaire.id, org);
  const depot = base.trouver('warehouses', (w) => w.organization_id === org)!;
  base.modifier('warehouses', depot, { id: DEMO.entrepot });
  base.modifier('inventory_settings', base.trouver('inventory_settings', (l) => l.organization_id === org)!, { default_warehouse_id: DEMO.entrepot });
  base.inserer('warehouses', { id: DEMO.entrepotBar, organization_id: org, name: 'Réserve du bar' });
  for (const c of [COMPTES.gerant, COMPTES.caissiere, COMPTES.caissier]) {
    base.inserer('organization_members', { organization_id: org, user_id: c.id, role: c.role });
  }
  base.modifier('workspace_settings', base.trouver('workspace_settings', (l) => l.organization_id === org)!, {
    currency_code: 'XAF', timezone: 'Africa/Libreville',
    custom_settings: { modules: { pos: true, deliveries: false, clients: true, multisite: true, analytics: true, restauration: true }, accueil: { salle: true, passe: true, reception: true } },
  });
  base.modifier('pos_settings', base.trouver('pos_settings', (l) => l.organization_id === org)!, {
    receipt_header: 'Maquis Le Baobab\nQuartier Louis, Libreville\nTél. 077 00 00 00', receipt_footer: 'Merci de votre visite, à bientôt !',
    vat_rate: 0, payment_methods: ['cash', 'mobile_money', 'card', 'credit'], max_discount_percent: 10,
    require_client_for_credit: true, default_float: 20000, ticket_prefix: 'BB-', cashier_can_void: false, cashier_can_discount: true,
  });
  base.inserer('business_profiles', { user_id: COMPTES.proprietaire.id, business_name: DEMO.nomOrganisation, industry: 'restauration', main_product_type: 'boissons', activity_type: 'bar_restaurant' });

  const categories = CATEGORIES.map((name, i) => base.inserer('categories', { id: ident(6, i + 1), organization_id: org, name }).id);
  PRODUITS.forEach(([name, cat, unit, prix, cout, stock, suivi], i) => {
    base.inserer('products', {
      id: produit(i), organization_id: org, user_id: COMPTES.proprietaire.id, category_id: categories[cat], name, unit,
      sku: `BB-${String(i + 1).padStart(3, '0')}`, barcode: suivi ? `2000000${String(i + 1).padStart(6, '0')}` : null,
      unit_price: prix, cost_price: cout, average_cost: cout, minimum_quantity: suivi ? 10 : 0, tracks_stock: suivi,
    });
    if (suivi) base.inserer('stocks', { organization_id: org, product_id: produit(i), warehouse_id: DEMO.entrepot, current_quantity: stock });
  });
  // Crates and packs: beers by the crate of 12, water by the pack of 6.
  [0, 1, 2, 4].forEach((p, k) => base.inserer('product_packagings', {
    id: ident(7, k + 1), organization_id: org, product_id: produit(p), label: 'Casier de 12', content_quantity: 12,
    purchase_price: 12 * Number(PRODUITS[p][4]), sale_price: 12 * Number(PRODUITS[p][3]) - 600,
  }));
  base.inserer('product_packagings', { id: ident(7, 10), organization_id: org, product_id: produit(10), label: 'Pack de 6', content_quantity: 6, purchase_price: 2400, sale_price: 4000 });

  // Braised chicken and fish: a side to choose (each side is its own product, its stock goes down).
  [25, 26].forEach((p, k) => {
    const groupe = base.inserer('menu_option_groups', { id: ident(8, k + 1), organization_id: org, product_id: produit(p), name: 'Accompagnement', selection_kind: 'one', min_select: 1, max_select: 1, stock_effect: 'add' });
    [[32, 0, true], [33, 0, false], [34, 0, false], [36, 0, false]].forEach(([lie, delta, defaut], j) => base.inserer('menu_options', {
      id: ident(9, k * 10 + j + 1), organization_id: org, group_id: groupe.id, name: PRODUITS[lie as number][0], price_delta: delta,
      is_default: defaut, linked_product_id: produit(lie as number), quantity_factor: 1, position: j,
    }));
    const piment = base.inserer('menu_option_groups', { id: ident(8, k + 11), organization_id: org, product_id: produit(p), name: 'Piment', selection_kind: 'many', min_select: 0, max_select: null, stock_effect: 'add', position: 1 });
    ['Piment à part', 'Sans piment', 'Bien pimenté'].forEach((name, j) => base.inserer('menu_options', { id: ident(9, 100 + k * 10 + j), organization_id: org, group_id: piment.id, name, position: j }));
  });
  const double = base.inserer('menu_option_groups', { id: ident(8, 21), organization_id: org, product_id: produit(22), name: 'Dose', selection_kind: 'one', max_select: 1, stock_effect: 'multiply' });
  base.inserer('menu_options', { id: ident(9, 201), organization_id: org, group_id: double.id, name: 'Double', price_delta: 2500, quantity_factor: 2 });

  // Happy hour on weekdays, 17:00 to 19:00: 20 % off beers and cocktails.
  base.inserer('menu_price_lists', { id: DEMO.listeHappyHour, organization_id: org, code: 'happy-hour', name: 'Happy hour', percent_delta: -20, active_weekdays: [1, 2, 3, 4, 5], active_from: '17:00', active_to: '19:00', sort_order: 1 });
  base.inserer('menu_price_lists', { id: ident(4, 2), organization_id: org, code: 'soiree', name: 'Soirée du week-end', percent_delta: 10, active_weekdays: [5, 6], active_from: '22:00', active_to: '04:00', sort_order: 2 });
  [0, 1, 2, 3, 4, 22, 23, 24].forEach((p) => base.inserer('menu_prices', { organization_id: org, product_id: produit(p), price_list_id: DEMO.listeHappyHour, price: Math.round(Number(PRODUITS[p][3]) * 0.8) }));

  const clients = [
    ['Hôtel Okoumé', '+241 077 11 22 33', 500000], ['Entreprise Ogooué BTP', '+241 066 44 55 66', 300000],
    ['M. Nguema Jean', '+241 074 98 76 54', 50000], ['Mme Moussavou Alice', '+241 062 12 34 56', null],
  ].map(([name, phone, credit_limit], i) => base.inserer('clients', { id: ident(10, i + 1), organization_id: org, name, phone, credit_limit }));

  for (const [k, salle] of ['Salle', 'Terrasse'].entries()) {
    const r = base.inserer('resto_rooms', { id: ident(11, k + 1), organization_id: org, name: salle, position: k });
    for (let t = 1; t <= (k === 0 ? 6 : 4); t++) {
      const numero = k === 0 ? t : 6 + t;
      base.inserer('resto_tables', { id: ident(12, numero), organization_id: org, room_id: r.id, label: `T${numero}`, seats: numero % 3 === 0 ? 6 : 4, position_x: (t - 1) * 120, position_y: k * 200 });
    }
  }
  [['Cuisine', 'cuisine', true], ['Bar', 'bar', false], ['Grill', 'grill', false]].forEach(([name, code, is_default], i) =>
    base.inserer('resto_prep_zones', { id: ident(13, i + 1), organization_id: org, name, code, sort_order: i, is_default }));
  semerSalle(base, categories);

  // Yesterday's closed session of Clarisse, with two credit sales (the clients' balances) and a payment.
  const hier = new Date(base.horloge.maintenant() - 86400000);
  const a = (h: number) => new Date(hier.getTime() + h * 3600000).toISOString();
  const session = base.inserer('cash_register_sessions', { id: ident(14, 1), organization_id: org, user_id: COMPTES.caissiere.id, warehouse_id: DEMO.entrepot, code: 'C0001', status: 'closed', opening_float: 20000, sale_count: 3, receipt_seq: 3, opened_at: a(-2), closed_at: a(6) });
  const ventes: [number, string, string | null, [number, number][]][] = [
    [1, 'cash', null, [[0, 4], [25, 1]]], [2, 'credit', clients[0].id as string, [[15, 2], [26, 2]]], [3, 'credit', clients[2].id as string, [[1, 6], [27, 3]]],
  ];
  for (const [n, moyen, client, lignes] of ventes) {
    const total = lignes.reduce((s, [p, q]) => s + q * Number(PRODUITS[p][3]), 0);
    const v = base.inserer('pos_sales', {
      id: ident(15, n), organization_id: org, user_id: COMPTES.caissiere.id, session_id: session.id, warehouse_id: DEMO.entrepot,
      client_id: client, client_reference: `demo-${n}`, receipt_number: `C0001-${String(n).padStart(4, '0')}`, subtotal: total, total,
      payment_method: moyen, amount_paid: moyen === 'cash' ? total : 0, change_due: 0, sold_at: a(n),
    });
    lignes.forEach(([p, q], position) => base.inserer('pos_sale_items', {
      organization_id: org, user_id: COMPTES.caissiere.id, sale_id: v.id, product_id: produit(p), product_name: PRODUITS[p][0],
      line_label: PRODUITS[p][0], unit: PRODUITS[p][2], quantity: q, unit_price: PRODUITS[p][3], total_value: q * Number(PRODUITS[p][3]), position,
    }));
  }
  base.modifier('cash_register_sessions', session, { expected_cash: 20000 + 4 * 800 + 6000, closing_counted: 29200, variance: 0 });
  base.inserer('client_payments', { organization_id: org, user_id: COMPTES.gerant.id, client_id: clients[0].id, amount: 20000, method: 'mobile_money', note: 'Acompte', paid_at: a(5), created_by: COMPTES.gerant.id });
}

/** Drinks go to the bar, dishes and sides to the kitchen; a few bills already running in the room. */
function semerSalle(base: Base, categories: unknown[]) {
  const org = DEMO.organisation;
  const [cuisine, bar] = [ident(13, 1), ident(13, 2)];
  CATEGORIES.forEach((_, i) => base.modifier('categories', base.trouver('categories', (c) => c.id === categories[i])!,
    i === 5 || i === 6 ? { prep_zone_id: cuisine, course: 'plat' } : { prep_zone_id: bar, course: 'boisson' }));
  const ilYA = (min: number) => base.horloge.iso(-min * 60000);
  const bills: [number, string, number, number | null, [number, number, string][]][] = [
    // table, waiter, minutes open, guests, lines (product, quantity, status)
    [3, COMPTES.caissier.id, 35, 4, [[28, 2, 'servie'], [1, 3, 'servie'], [9, 1, 'servie']]],
    [8, COMPTES.caissiere.id, 70, 2, [[27, 2, 'envoyee'], [10, 1, 'servie']]],
  ];
  bills.forEach(([table, serveur, minutes, couverts, lignes], k) => {
    const commande = base.inserer('resto_orders', {
      id: ident(18, k + 1), organization_id: org, user_id: serveur, code: `A-${String(k + 1).padStart(4, '0')}`, table_id: ident(12, table),
      warehouse_id: DEMO.entrepot, guest_count: couverts, opened_at: ilYA(minutes), bill_requested_at: k === 0 ? ilYA(2) : null,
    });
    lignes.forEach(([p, quantite, status], j) => {
      const prix = Number(PRODUITS[p][3]);
      const cat = PRODUITS[p][1];
      base.inserer('resto_order_lines', {
        organization_id: org, user_id: serveur, order_id: commande.id, product_id: produit(p), product_name: PRODUITS[p][0], unit: PRODUITS[p][2],
        quantity: quantite, unit_price: prix, total_value: quantite * prix, status, course: cat === 5 || cat === 6 ? 'plat' : 'boisson',
        zone_id: cat === 5 || cat === 6 ? cuisine : bar, sent_at: ilYA(minutes - 5), created_at: ilYA(minutes - j),
      });
    });
  });
}

function seedVoisin(base: Base) {
  const org = DEMO.organisationVoisine;
  creerOrganisation(base, 'Épicerie du Coin', COMPTES.voisin.id, org);
  base.inserer('products', { id: ident(16, 1), organization_id: org, user_id: COMPTES.voisin.id, name: 'Sac de riz 25 kg', unit: 'sac', unit_price: 18000 });
  base.inserer('clients', { id: ident(16, 2), organization_id: org, name: 'Client de l\'épicerie', phone: '+241 060 00 00 00' });
}

function seedPersonnel(base: Base) {
  const uid = COMPTES.personnel.id;
  const perso = { organization_id: null, user_id: uid };
  base.inserer('business_profiles', { user_id: uid, business_name: 'Boutique de Sandrine', industry: 'commerce' });
  base.inserer('workspace_settings', { ...perso, custom_settings: { modules: { pos: true } } });
  base.inserer('pos_settings', { ...perso, receipt_header: 'Boutique de Sandrine', ticket_prefix: 'SN-' });
  base.inserer('inventory_settings', perso);
  [['Savon de Marseille', 500, 40], ['Huile Dinor 1 L', 1800, 24], ['Sucre en morceaux 1 kg', 1200, 30], ['Lait Nido 400 g', 3500, 12], ['Pain de mie', 1000, 10]]
    .forEach(([name, unit_price, stock], i) => {
      base.inserer('products', { id: ident(17, i + 1), ...perso, name, unit_price });
      base.inserer('stocks', { ...perso, product_id: ident(17, i + 1), warehouse_id: null, current_quantity: stock });
    });
  base.inserer('clients', { id: ident(17, 100), ...perso, name: 'Voisine Pauline', phone: '+241 077 55 55 55', credit_limit: 10000 });
}

/** Fills an empty base with the demo shop and its accounts. */
export function semerDemo(base: Base) {
  base.transaction(() => {
    for (const c of Object.values(COMPTES)) {
      base.utilisateurs.set(c.id, nouvelUtilisateur(base.horloge, c.email, hacherUneFois(c.motDePasse), c.nom, c.id));
      base.inserer('profiles', { id: c.id, full_name: c.nom });
    }
    seedOrganisation(base);
    semerStock(base);
    semerVentesDuMois(base);
    seedVoisin(base);
    seedPersonnel(base);
  });
}

/** Adds `nombre` plain products to an organisation (paging and volume tests). */
export function ajouterProduits(base: Base, organisation: string, nombre: number) {
  base.transaction(() => {
    const deja = base.filtrer('products', (p) => p.organization_id === organisation).length;
    for (let i = 0; i < nombre; i++) {
      const n = deja + i + 1;
      base.inserer('products', { organization_id: organisation, name: `Article d'essai ${String(n).padStart(5, '0')}`, unit: 'unité', unit_price: 100 + (n % 50) * 10 });
    }
  });
}
