import { describe, expect, it } from 'vitest';
import { lignesFiche, lignesRapportZ, type FicheCloture, type RapportZ } from './caisse';
import { documentFiche } from './fiche';
import { champsTicket, moyenEtNom, noteTroncature, texteAnnule, type TicketRecherche } from './journal';
import { detailReglement, filtrerClients, peutAnnulerReglement, texteLimite, texteSolde } from './clients';
import { bornesMois, decalerMois, libelleMois, moisCourant, quiAnnule, resumeEquipe, texteCasse } from './controle';
import { filtrer } from '../commun/recherche';

const sp = (t: string) => t.replace(/[\u202f\u00a0]/g, ' ');

describe('Z report and closing sheet', () => {
  const rapport: RapportZ = {
    openingFloat: 10000, ventesEspeces: 0, attenduEnCaisse: 10000, compte: null, ecart: null, totalVentes: 1400, nombreVentes: 2,
    annulations: 1, totalAnnulations: 600, parMoyenPaiement: { cash: 0, mobile_money: 600, card: 0, credit: 800 },
  };

  it('lists the methods above 0 in order, the tickets, the cancellations and the expected cash', () => {
    expect(lignesRapportZ(rapport).map((l) => [l.libelle, l.montant])).toEqual([
      ['Fond de caisse', 10000], ['Mobile Money', 600], ['À crédit', 800], ['Ventes (2 tickets)', 1400], ['Annulations (1)', 600], ['Attendu dans le tiroir', 10000],
    ]);
    expect(lignesRapportZ({ ...rapport, nombreVentes: 1, annulations: 0 }).map((l) => l.libelle)).toContain('Ventes (1 ticket)');
    expect(lignesRapportZ({ ...rapport, annulations: 0 }).some((l) => l.libelle.startsWith('Annulations'))).toBe(false);
  });

  const chiffres: NonNullable<FicheCloture['chiffres']> = {
    fondDeDepart: 10000, parMoyen: { cash: 0, mobile_money: 600, card: 0, credit: 800 }, totalEncaisse: 1400, attenduEnCaisse: 10000,
    compte: 9500, ecart: -500, nombreVentes: 2, nombreAnnulations: 1, montantAnnulations: 600,
  };

  it.each<[number | null, number | null, string[]]>([
    [9500, -500, ['Compté|9500', 'Manquant|500']],
    [10000, 0, ['Compté|10000', 'Caisse juste|0']],
    [10250, 250, ['Compté|10250', 'Excédent|250']],
    [null, null, ['Compté|non compté']],
  ])('counted %j: the sheet ends with %j', (compte, ecart, fin) => {
    const lignes = lignesFiche({ ...chiffres, compte, ecart }).map((l) => `${l.libelle}|${l.montant ?? l.texte}`);
    expect(lignes.slice(-fin.length)).toEqual(fin);
    expect(lignes.slice(0, 6)).toEqual(['Fond de départ|10000', 'Mobile Money|600', 'À crédit|800', 'Total encaissé|1400', 'Tickets|2', 'Annulations (1)|600']);
  });

  it('lays the sheet out like a ticket, or says it is unavailable', () => {
    const f: FicheCloture = { code: 'C0032', ouverteLe: '2026-12-14T08:00:00Z', clotureeLe: null, chiffres };
    const textes = documentFiche(f, 'XAF', 'Africa/Libreville', 32).blocs.map((b) => ('texte' in b ? sp(b.texte) : '---'));
    expect(textes.slice(0, 4)).toEqual(['Clôture de caisse', 'Caisse C0032', '14/12/2026 09:00 → —', '---']);
    expect(textes).toContain('Manquant                500 FCFA');
    expect(textes.every((t) => t.length <= 32)).toBe(true);
    const longue = documentFiche({ ...f, clotureeLe: '2026-12-14T18:00:00Z' }, 'XAF', 'Africa/Libreville', 32).blocs.slice(2, 4);
    expect(longue.map((b) => ('texte' in b ? b.texte : ''))).toEqual(['14/12/2026 09:00 →', '14/12/2026 19:00']);
    const sans = documentFiche({ ...f, chiffres: null }, 'XAF', 'UTC', 32).blocs.map((b) => ('texte' in b ? b.texte : ''));
    expect(sans.join(' ')).toContain('Fiche indisponible : consultez les clôtures sur Quillmark web.');
  });
});

describe('journal', () => {
  const ticket = (n: string, total: number, produits: string[], extra: Partial<TicketRecherche> = {}): TicketRecherche => ({
    receipt_number: n, status: 'completed', total, payment_method: 'cash', customer_name: null, note: null, client: null,
    items: produits.map((product_name) => ({ product_name })), ...extra,
  });
  const tickets = [
    ticket('C0001-0001', 3000, ['Brochettes de bœuf']),
    ticket('C0001-0002', 5000, ['Ndolé viande'], { payment_method: 'credit', client: { name: 'Hôtel Okoumé' } }),
    ticket('C0001-0003', 5000, ['Ndolé viande'], { status: 'voided', customer_name: 'Awa' }),
  ];

  it.each<[string, string[]]>([
    ['ndole 5000', ['C0001-0002', 'C0001-0003']],
    ['ndole 5000 annulee', ['C0001-0003']],
    ['boeuf 3000', ['C0001-0001']],
    ['hotel credit', ['C0001-0002']],
    ['boeuf 5000', []],
    ['0003 awa', ['C0001-0003']],
  ])('%j finds %j', (requete, numeros) => {
    expect(filtrer(tickets, requete, champsTicket).map((t) => t.receipt_number)).toEqual(numeros);
  });

  it.each<[string, string, string[]]>([
    ['BB-C0001-0002', 'BB-', ['C0001-0002']],
    ['bb-c0001-0002', 'BB-', ['C0001-0002']],
    ['C0001-0002', 'BB-', ['C0001-0002']],
    ['BB-C0001-0002', '', []],
  ])('%j under the prefix %j finds %j: the number as printed, or bare', (requete, prefixe, numeros) => {
    expect(filtrer(tickets, requete, (t) => champsTicket(t, prefixe)).map((t) => t.receipt_number)).toEqual(numeros);
  });

  it('reads a row and the notes', () => {
    expect(moyenEtNom(tickets[1]!)).toBe('À crédit · Hôtel Okoumé');
    expect(moyenEtNom(tickets[0]!)).toBe('Espèces');
    expect(noteTroncature(200, 200)).toBeNull();
    expect(noteTroncature(431, 200)).toBe('Les 200 derniers tickets sur 431. Le journal complet est sur Quillmark web.');
    expect(texteAnnule(' Client parti ')).toBe('Ticket annulé : Client parti');
    expect(texteAnnule(null)).toBe('Ticket annulé.');
  });
});

describe('client accounts', () => {
  const clients = [
    { id: 'a', name: 'Hôtel Okoumé', phone: '+241 077 11 22 33', solde: 24000, limite: 20000 },
    { id: 'b', name: 'Mme Moussavou', phone: null, solde: -1500, limite: null },
    { id: 'c', name: 'Ogooué BTP', phone: '066 44 55 66', solde: 0, limite: 300000 },
  ];

  it.each<[string, boolean, string[]]>([
    ['', false, ['a', 'b', 'c']],
    ['', true, ['a']],
    ['0771122', false, ['a']],
    ['hôtel', false, ['a']],
    ['ogo', true, []],
  ])('%j (qui doit %s) → %j', (texte, quiDoit, ids) => {
    expect(filtrerClients(clients, texte, quiDoit).map((c) => c.id)).toEqual(ids);
  });

  it('reads balances, limits and history lines', () => {
    expect(sp(texteSolde(24000, 'XAF'))).toBe('24 000 FCFA');
    expect(sp(texteSolde(-1500, 'XAF'))).toBe('Avance 1 500 FCFA');
    expect(texteSolde(0, 'XAF')).toBe('—');
    expect(sp(texteLimite(clients[0]!, 'XAF')!)).toBe('20 000 FCFA · dépassée de 4 000 FCFA');
    expect(texteLimite(clients[1]!, 'XAF')).toBeNull();
    const r = { id: 'p', amount: 4000, method: 'mobile_money', note: 'Acompte', paidAt: '2026-12-14T13:05:00Z', cancelledAt: '2026-12-14T14:00:00Z' };
    expect(detailReglement(r, 'Africa/Libreville')).toBe('14 déc., 14:05 · Mobile Money · annulé · Acompte');
  });

  it.each<[{ kind: 'personal' } | { kind: 'org'; role: string }, boolean]>([
    [{ kind: 'personal' }, true],
    [{ kind: 'org', role: 'owner' }, true],
    [{ kind: 'org', role: 'sales' }, true],
    [{ kind: 'org', role: 'manager' }, true],
    [{ kind: 'org', role: 'cashier' }, false],
    [{ kind: 'org', role: 'stock_manager' }, false],
  ])('payment cancellation for %j: %s', (espace, permis) => {
    expect(peutAnnulerReglement(espace)).toBe(permis);
  });
});

describe('control', () => {
  it('counts months in UTC+1', () => {
    const minuit = new Date('2026-12-31T23:30:00Z');
    expect(moisCourant(minuit)).toEqual({ annee: 2027, mois: 1 });
    expect(decalerMois({ annee: 2027, mois: 1 }, -1)).toEqual({ annee: 2026, mois: 12 });
    expect(bornesMois({ annee: 2026, mois: 12 })).toEqual({ debut: '2026-12-01', fin: '2027-01-01' });
    expect(bornesMois({ annee: 2026, mois: 13 })).toBeNull();
    expect(libelleMois({ annee: 2026, mois: 8 })).toBe('août 2026');
  });

  it('writes who cancelled, the losses and the month summary', () => {
    expect(quiAnnule('Paul Mba', 'Paul Mba')).toBe('Paul Mba');
    expect(quiAnnule('Paul Mba', 'Junior Ella')).toBe('Paul Mba (vendu par Junior Ella)');
    expect(texteCasse('Régab 65 cl', 2, ' Bouteille cassée ')).toBe('Régab 65 cl × 2 · Bouteille cassée');
    expect(texteCasse('Article supprimé', 1.5, null)).toBe('Article supprimé × 1,5');
    expect(sp(resumeEquipe([{ chiffre: 1000, nombreVentes: 1, annulations: 0 }, { chiffre: 500, nombreVentes: 2, annulations: 1 }], 'XAF'))).toBe('1 500 FCFA encaissés · 3 vente(s) · 1 annulation(s)');
  });
});
