import { describe, expect, it } from 'vitest';
import { REGLAGES_CAISSE_DEFAUT } from './catalogue';
import { articlesEntrainement, resultatEntrainement } from './entrainement';
import { annulationAuComptoir, annulationAuJournal } from './vente';

describe('training sale', () => {
  it('offers up to 12 priced products, else the examples', () => {
    const catalogue = Array.from({ length: 15 }, (_, i) => ({ id: `p${i}`, name: `P${i}`, unitPrice: i === 0 ? 0 : 100 * i }));
    const r = articlesEntrainement(catalogue);
    expect([r.exemples, r.articles.length, r.articles[0]?.id]).toEqual([false, 12, 'p1']);
    expect(articlesEntrainement([{ id: 'x', name: 'X', unitPrice: 0 }]).articles.map((a) => a.unitPrice)).toEqual([500, 1000, 2500]);
  });

  it('says what happened to the receipt', () => {
    expect(resultatEntrainement({ imprime: true, tiroir: true })).toBe(
      "Le ticket est sorti, marqué « entraînement », et le tiroir s'est ouvert. Rien n'a été enregistré, le stock n'a pas bougé.",
    );
    expect(resultatEntrainement({ imprime: false, erreur: 'Imprimante hors ligne.' })).toBe(
      "Le ticket n'est pas sorti : Imprimante hors ligne. Rien n'a été enregistré.",
    );
  });
});

describe('who cancels a ticket', () => {
  const permis = { cashierCanVoid: true };
  it.each<[string | null, Parameters<typeof annulationAuComptoir>[1], boolean, boolean]>([
    ['s1', { kind: 'org', role: 'cashier' }, true, true],
    ['s1', { kind: 'org', role: 'cashier' }, false, false],
    ['s1', { kind: 'org', role: 'manager' }, true, false],
    ['s1', { kind: 'personal' }, true, false],
    [null, { kind: 'org', role: 'cashier' }, true, false],
  ])('at the counter: sale %j, %j, allowed %s → %s', (id, espace, autorise, attendu) => {
    expect(annulationAuComptoir(id, espace, { cashierCanVoid: autorise })).toBe(attendu);
  });

  it('in the journal', () => {
    expect(annulationAuJournal('completed', 'manager', REGLAGES_CAISSE_DEFAUT)).toBe(true);
    expect(annulationAuJournal('completed', 'cashier', REGLAGES_CAISSE_DEFAUT)).toBe(false);
    expect(annulationAuJournal('completed', 'cashier', permis)).toBe(true);
    expect(annulationAuJournal('voided', 'owner', permis)).toBe(false);
  });
});
