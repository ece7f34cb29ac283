// A month of the demo shop's past takings: one closed cash session a day (days 2 to 31 before
// today) held in turn by Clarisse, Junior and Paul, with their sales (cash, Mobile Money, card),
// a few discounts and cancellations, and a counted drawer with a small variance now and then, so
// that the control window's team comparison has something to compare. History only: stock levels
// and client balances are those of the rest of the demo.
import type { Base } from './base.ts';
import { COMPTES, DEMO } from './demo.ts';

const ident = (genre: number, n: number) =>
  `${genre.toString(16).padStart(8, '0')}-0000-4000-8000-${n.toString(16).padStart(12, '0')}`;
const produit = (n: number) => ident(5, n + 1);

// product index, name, unit, price (the catalogue of demo.ts)
const ARTICLES: [number, string, string, number][] = [
  [0, 'Régab 65 cl', 'bouteille', 800], [1, 'Castel 65 cl', 'bouteille', 800], [5, 'Heineken 33 cl', 'bouteille', 1200],
  [6, 'Coca-Cola 33 cl', 'bouteille', 600], [10, 'Eau Andza 1,5 L', 'bouteille', 700], [22, 'Mojito', 'verre', 4000],
  [25, 'Poulet braisé', 'portion', 6000], [27, 'Brochettes de bœuf', 'portion', 3000], [28, 'Ndolé viande', 'portion', 5000],
  [32, 'Frites', 'portion', 1500], [33, 'Alloco', 'portion', 1500], [37, 'Café expresso', 'tasse', 1000],
];
const MOYENS = ['cash', 'cash', 'cash', 'mobile_money', 'mobile_money', 'card'];
const MOTIFS = ['Erreur de saisie', 'Client parti', 'Doublon'];

export function semerVentesDuMois(base: Base, maintenant = base.horloge.maintenant()) {
  const org = DEMO.organisation;
  // demo.ts imports this module: its accounts are read at call time.
  const teneurs = [COMPTES.caissiere, COMPTES.caissier, COMPTES.gerant];
  let graine = 11;
  const hasard = () => ((graine = (graine * 16807) % 2147483647) / 2147483647);
  const parmi = <T>(liste: readonly T[]) => liste[Math.floor(hasard() * liste.length)];
  let numeroVente = 0;
  for (let jour = 31; jour >= 2; jour--) {
    const rang = 32 - jour;
    const teneur = teneurs[rang % teneurs.length];
    const ouverture = new Date(maintenant - jour * 86400000);
    ouverture.setUTCHours(9, 0, 0, 0);
    const a = (minutes: number) => new Date(ouverture.getTime() + minutes * 60000).toISOString();
    const code = `C${String(rang + 1).padStart(4, '0')}`;
    const session = base.inserer('cash_register_sessions', {
      id: ident(21, rang), organization_id: org, user_id: teneur.id, warehouse_id: DEMO.entrepot, code,
      status: 'open', opening_float: 20000, opened_at: a(0),
    });
    const nombre = 6 + Math.floor(hasard() * 8);
    const parMoyen: Record<string, number> = { cash: 0, mobile_money: 0, card: 0, credit: 0 };
    let total = 0, encaissees = 0, annulees = 0, montantAnnule = 0;
    for (let n = 1; n <= nombre; n++) {
      const lignes = Array.from({ length: 1 + Math.floor(hasard() * 3) }, () => [parmi(ARTICLES), 1 + Math.floor(hasard() * 3)] as const);
      const sousTotal = lignes.reduce((s, [[, , , prix], q]) => s + prix * q, 0);
      const remise = hasard() < 0.12 ? Math.round(sousTotal * 0.05 / 100) * 100 : 0;
      const montant = sousTotal - remise;
      const moyen = parmi(MOYENS);
      const annulee = hasard() < 0.07;
      const vendueLe = a(30 + n * 35);
      const vente = base.inserer('pos_sales', {
        id: ident(22, ++numeroVente), organization_id: org, user_id: teneur.id, session_id: session.id, warehouse_id: DEMO.entrepot,
        client_reference: `demo-mois-${numeroVente}`, receipt_number: `${code}-${String(n).padStart(4, '0')}`,
        status: annulee ? 'voided' : 'completed', subtotal: sousTotal, discount: remise, total: montant, payment_method: moyen,
        amount_paid: moyen === 'cash' ? montant : 0, change_due: 0, sold_at: vendueLe, recorded_at: vendueLe,
        ...(annulee ? { voided_at: a(32 + n * 35), voided_by: COMPTES.gerant.id, void_reason: parmi(MOTIFS) } : {}),
      });
      lignes.forEach(([[p, nom, unite, prix], q], position) => base.inserer('pos_sale_items', {
        organization_id: org, user_id: teneur.id, sale_id: vente.id, product_id: produit(p), product_name: nom, line_label: nom,
        unit: unite, quantity: q, unit_price: prix, total_value: prix * q, position,
      }));
      if (annulee) {
        annulees++;
        montantAnnule += montant;
      } else {
        encaissees++;
        total += montant;
        parMoyen[moyen] += montant;
      }
    }
    const attendu = 20000 + parMoyen.cash;
    const ecart = hasard() < 0.7 ? 0 : parmi([-1000, -500, 500, -200]);
    base.modifier('cash_register_sessions', session, {
      status: 'closed', sale_count: nombre, receipt_seq: nombre, closed_at: a(30 + (nombre + 1) * 35),
      closing_counted: attendu + ecart, expected_cash: attendu, variance: ecart,
      totals: {
        opening_float: 20000, cash_sales: parMoyen.cash, expected_cash: attendu, counted_cash: attendu + ecart, variance: ecart,
        sales_total: total, sales_count: encaissees, voided_count: annulees, voided_total: montantAnnule, by_payment_method: parMoyen,
      },
    });
  }
}
