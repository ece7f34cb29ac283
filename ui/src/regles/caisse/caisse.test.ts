import { describe, expect, it } from 'vitest';
import { alerteVentesEnAttente, alerteVentesRefusees, clotureAutorisee, ecartCaisse, toucherClavier, type ToucheClavier } from './caisse';
import { comparatifEquipe, tauxAnnulation, type LigneEquipeBrute } from './equipe';
import { correspond, normaliserRecherche } from '../commun/recherche';

describe('Z report variance', () => {
  it.each<[number | null, string, unknown]>([
    [45000, '44 500', { libelle: 'Manquant', ecart: -500, montant: 500 }],
    [45000, '45000', { libelle: 'Caisse juste', ecart: 0, montant: 0 }],
    [45000, '45 250,5', { libelle: 'Excédent', ecart: 250.5, montant: 250.5 }],
    [45000, '', null],
    [null, '45000', null],
  ])('expected %j, counted %j', (attendu, compte, resultat) => {
    expect(ecartCaisse(attendu, compte)).toEqual(resultat);
  });

  it('holds the closing back while sales wait, and warns for refused ones', () => {
    expect(clotureAutorisee(1)).toBe(false);
    expect(clotureAutorisee(0)).toBe(true);
    expect(alerteVentesEnAttente(1)).toBe(
      "1 vente encaissée hors ligne n'est pas encore au serveur : le rapport Z ne la compte pas. Synchronisez avant de clôturer.",
    );
    expect(alerteVentesEnAttente(2)).toBe(
      '2 ventes encaissées hors ligne ne sont pas encore au serveur : le rapport Z ne les compte pas. Synchronisez avant de clôturer.',
    );
    expect(alerteVentesRefusees(2)).toMatch(/^2 ventes refusées à régulariser \(fenêtre Synchronisation\) : leur argent/);
    expect(alerteVentesEnAttente(0)).toBeNull();
  });
});

describe('keypad', () => {
  const taper = (touches: ToucheClavier[]) => touches.reduce(toucherClavier, '');
  it.each<[ToucheClavier[], string]>([
    [['5', '000'], '5000'],
    [['0', '00', '7'], '7'],
    [['1', '2', 'Retirer le dernier chiffre'], '1'],
    [['9', 'Effacer', '3'], '3'],
    [['1', '000', '000', '000', '000'], '100000000000'],
    [['Retirer le dernier chiffre'], ''],
  ])('%j → %j', (touches, attendu) => {
    expect(taper(touches)).toBe(attendu);
  });
});

describe('text search', () => {
  const ticket = ['T-0042', 'Awa', null, 'Espèces', 'Encaissée', 4750, null, 'Crème brûlée', 'Café'];
  it.each([
    ['creme 4750', true],
    ['  CRÈME   café ', true],
    ['creme 5000', false],
    ['', true],
    ['especes t-0042', true],
  ])('%j → %s', (requete, attendu) => {
    expect(correspond(requete, ticket)).toBe(attendu);
  });

  it('normalises accents, case and ligatures', () => {
    expect(normaliserRecherche('  Œuf À LA Crème ')).toBe('oeuf a la creme');
    expect(correspond('boeuf', ['Brochettes de bœuf'])).toBe(true);
  });
});

describe('team comparison', () => {
  const ligne = (userId: string, chiffre: number, nombreVentes: number, annulations = 0, nom: string | null = userId): LigneEquipeBrute => ({
    userId,
    nom,
    chiffre,
    nombreVentes,
    panierMoyen: 0,
    annulations,
    montantAnnule: 0,
    sessionsCloturees: 0,
    ecartMoyen: null,
  });

  it('orders by revenue, sales count, then user id, with rates', () => {
    const rangs = comparatifEquipe([ligne('c', 1000, 3), ligne('b', 1000, 5, 1, null), ligne('a', 1000, 3), ligne('d', 2000, 1)]);
    expect(rangs.map((r) => [r.rang, r.userId, r.nom, r.partDuChiffre, r.tauxAnnulation])).toEqual([
      [1, 'd', 'd', 40, 0],
      [2, 'b', 'Membre sans nom', 20, 16.7],
      [3, 'a', 'a', 20, 0],
      [4, 'c', 'c', 20, 0],
    ]);
  });

  it('gives 0 without sales', () => {
    expect(tauxAnnulation(0, 0)).toBe(0);
    expect(comparatifEquipe([ligne('a', 0, 0)])[0]?.partDuChiffre).toBe(0);
  });
});
