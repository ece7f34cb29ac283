import { describe, expect, it } from 'vitest';
import { lireFicheCloture, lireRapportZ } from './cloture';
import { lireTicket } from './journal';
import { lireControle, lireLigneEquipe } from './controle';
import { lireReglement } from './reglementsClients';
import { saisieClavier } from '../../regles/caisse/caisse';

describe('what the service answers, as the windows read it', () => {
  it('reads the Z report: text numbers, two decimals, missing numbers 0, missing nullable ones null', () => {
    const z = lireRapportZ({ opening_float: '10000', expected_cash: 10600.456, counted_cash: null, sales_count: '3', voided_count: 1, by_payment_method: { cash: '600', card: 'x' } });
    expect(z).toEqual({
      openingFloat: 10000, ventesEspeces: 0, attenduEnCaisse: 10600.46, compte: null, ecart: null, totalVentes: 0, nombreVentes: 3, annulations: 1,
      totalAnnulations: 0, parMoyenPaiement: { cash: 600, mobile_money: 0, card: 0, credit: 0 },
    });
  });

  it('reads the closing sheet only when the totals hold the methods and the expected cash is known', () => {
    const ligne = {
      code: 'C0032', opening_float: 10000, closing_counted: 9500, expected_cash: 10000, variance: -500, opened_at: '2026-12-14T08:00:00+00:00', closed_at: '2026-12-14T18:00:00+00:00',
      totals: { by_payment_method: { mobile_money: 600, credit: 800 }, sales_total: 1400, sales_count: 2, voided_count: 1, voided_total: 600 },
    };
    expect(lireFicheCloture(ligne).chiffres).toMatchObject({ fondDeDepart: 10000, totalEncaisse: 1400, compte: 9500, ecart: -500, nombreAnnulations: 1, parMoyen: { cash: 0, credit: 800 } });
    expect(lireFicheCloture({ ...ligne, closing_counted: null }).chiffres).toMatchObject({ compte: null, ecart: null });
    expect(lireFicheCloture({ ...ligne, totals: null }).chiffres).toBeNull();
    expect(lireFicheCloture({ ...ligne, expected_cash: null, totals: { by_payment_method: {} } }).chiffres).toBeNull();
    expect(lireFicheCloture({ code: 'C1', closed_at: null })).toMatchObject({ code: 'C1', ouverteLe: null, clotureeLe: null });
  });

  it('reads a journal ticket with its lines', () => {
    const t = lireTicket({
      id: 'v1', receipt_number: 'C0032-0001', status: 'voided', total: '600', payment_method: 'cash', void_reason: 'Client parti', client: null,
      items: [{ product_name: 'Coca-Cola 33 cl', quantity: '1', unit_price: 600, total_value: 600, packaging_count: null }],
    })!;
    expect(t).toMatchObject({ status: 'voided', total: 600, void_reason: 'Client parti', client: null, items: [{ quantity: 1, packaging_count: null }] });
    expect(lireTicket({ receipt_number: 'x' })).toBeNull();
    expect(lireTicket({ id: 'v2', status: 'autre', payment_method: 'bitcoin' })).toMatchObject({ status: 'completed', payment_method: 'cash' });
  });

  it('reads the control: names default, missing article, incomplete cost', () => {
    const c = lireControle({
      totaux: { annulationsNombre: '2', remisesTauxMoyen: 4.96 },
      annulations: [{ receiptNumber: 'C1-0001', venduPar: null, annulePar: '  ' }],
      casses: [{ article: null, quantite: '2', cout: 1000, coutComplet: false }],
    });
    expect(c.totaux).toMatchObject({ annulationsNombre: 2, remisesNombre: 0, remisesTauxMoyen: 5, cassesCoutIncomplet: false });
    expect(c.annulations[0]).toMatchObject({ venduPar: 'Membre sans nom', annulePar: 'Membre sans nom' });
    expect(c.casses[0]).toMatchObject({ article: 'Article supprimé', quantite: 2, coutComplet: false });
    expect(c.remises).toEqual([]);
    expect(lireLigneEquipe({ user_id: 'u', revenue: '1000.005', average_variance: null })).toMatchObject({ chiffre: 1000.01, ecartMoyen: null, nom: null });
    expect(lireReglement({ id: 'p', amount: '4000', method: 'cash', paid_at: 'x', cancelled_at: null })).toMatchObject({ amount: 4000, cancelledAt: null });
  });

  it.each([
    ['10 000', '10000'],
    ['0012', '12'],
    ['12,505', '12,50'],
    ['abc', ''],
    ['1234567890123', '123456789012'],
    ['0,5', '0,5'],
  ])('keyboard typing %j → %j', (tape, attendu) => {
    expect(saisieClavier(tape)).toBe(attendu);
  });
});
