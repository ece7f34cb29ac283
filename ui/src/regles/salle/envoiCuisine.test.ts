import { describe, expect, it } from 'vitest';
import { apercuEnvoi, blocageSansZone, bonsPrevus, coursesPresentes, detailEnvoi, type LigneAEnvoyer } from './envoiCuisine';
import { lignesRapportZ } from '../caisse/caisse';

const l = (label: string, zoneCode: string | null, course: LigneAEnvoyer['course']): LigneAEnvoyer => ({
  label,
  zoneId: zoneCode ? `z-${zoneCode}` : null,
  zoneCode,
  course,
});

describe('kitchen sending', () => {
  const lignes = [l('Steak', 'GRILL', 'plat'), l('Salade', 'CUI', 'entree'), l('Poisson', 'CUI', 'plat'), l('Soupe', 'CUI', 'entree'), l('Jus', 'BAR', 'boisson')];

  it('makes one ticket per zone and course, by course then zone, with held courses', () => {
    const bons = bonsPrevus(lignes, new Set(['plat']));
    expect(apercuEnvoi(bons)).toBe('4 bons : CUI · Entrées, CUI · Plats (en attente), GRILL · Plats (en attente), BAR · Boissons');
    expect(coursesPresentes(lignes)).toEqual(['entree', 'plat', 'boisson']);
    expect(detailEnvoi(1)).toBe('1 bon en cuisine.');
  });

  it('names the lines without zone', () => {
    expect(blocageSansZone([...lignes, l('Café', null, 'boisson'), l('Thé', null, 'boisson')])).toBe(
      'Sans zone : Café, Thé. Un responsable désigne une zone par défaut sur Quillmark web.',
    );
    expect(blocageSansZone(lignes)).toBeNull();
  });
});

describe('lignesRapportZ', () => {
  it('lists the methods above 0 in order, the tickets and the cancellations', () => {
    expect(
      lignesRapportZ({
        openingFloat: 20000,
        ventesEspeces: 25000,
        attenduEnCaisse: 45000,
        compte: null,
        ecart: null,
        totalVentes: 31000,
        nombreVentes: 1,
        annulations: 2,
        totalAnnulations: 3000,
        parMoyenPaiement: { cash: 25000, mobile_money: 0, card: 6000, credit: 0 },
      }),
    ).toEqual([
      { libelle: 'Fond de caisse', montant: 20000 },
      { libelle: 'Espèces', montant: 25000 },
      { libelle: 'Carte', montant: 6000 },
      { libelle: 'Ventes (1 ticket)', montant: 31000 },
      { libelle: 'Annulations (2)', montant: 3000 },
      { libelle: 'Attendu dans le tiroir', montant: 45000 },
    ]);
  });
});
