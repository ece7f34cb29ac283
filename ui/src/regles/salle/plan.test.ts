import { describe, expect, it } from 'vitest';
import { avisReclame, bonsDeLAddition, coursesRetenues, dureeOuverture, sallesActives, tablesDeSalle, type TablePlan } from './plan';
import { montantPayeReglement } from './salle';

const t = (label: string, positionY: number, positionX: number, roomId = 's1'): TablePlan => ({
  id: label, roomId, label, seats: 4, positionX, positionY, isActive: true,
});

describe('floor plan', () => {
  it('orders tables by row, then column, then label with numbers as numbers', () => {
    const tables = [t('T10', 0, 0), t('T2', 0, 0), t('Bar', 0, 0), t('T1', 0, 120), t('T9', 200, 0), t('Ailleurs', 0, 0, 's2')];
    expect(tablesDeSalle(tables, 's1').map((x) => x.label)).toEqual(['Bar', 'T2', 'T10', 'T1', 'T9']);
  });

  it('keeps the active rooms by position, then name', () => {
    const s = (id: string, name: string, position: number, isActive = true) => ({ id, name, position, isActive });
    expect(sallesActives([s('a', 'Terrasse', 1), s('b', 'Salle', 1), s('c', 'Cave', 0, false), s('d', 'Étage', 0)]).map((x) => x.id)).toEqual(['d', 'b', 'a']);
  });

  it.each<[number, string]>([
    [0, '0 min'],
    [59, '59 min'],
    [60, '1 h'],
    [65, '1 h 05'],
    [150, '2 h 30'],
  ])('%d minutes open read %s', (minutes, texte) => {
    const maintenant = Date.parse('2026-12-14T21:00:00Z');
    expect(dureeOuverture(new Date(maintenant - minutes * 60000 - 30000).toISOString(), maintenant)).toBe(texte);
  });

  it('lists the newest sending first, then by course name; held courses in course order', () => {
    const b = (id: string, sequence: number, course: 'entree' | 'plat' | 'boisson', status: 'hold' | 'sent' = 'sent') => ({ id, zoneId: 'z', sequence, course, status });
    const bons = [b('1p', 1, 'plat'), b('2b', 2, 'boisson'), b('2e', 2, 'entree', 'hold'), b('1b', 1, 'boisson', 'hold')];
    expect(bonsDeLAddition(bons).map((x) => x.id)).toEqual(['2b', '2e', '1b', '1p']);
    expect(coursesRetenues(bons)).toEqual(['entree', 'boisson']);
    expect([avisReclame('plat', 2), avisReclame('plat', 0)]).toEqual(['Plats réclamés', "Rien n'attendait : déjà réclamé"]);
  });
});

describe('amount paid with a settlement', () => {
  it.each<[string, number, number, number]>([
    ['cash', 10000, 8800, 10000],
    ['cash', 0, 8800, 8800],
    ['card', 10000, 8800, 0],
    ['credit', 0, 8800, 0],
  ])('%s, received %d, to settle %d → %d', (moyen, recu, montant, attendu) => {
    expect(montantPayeReglement(moyen, recu, montant)).toBe(attendu);
  });
});
