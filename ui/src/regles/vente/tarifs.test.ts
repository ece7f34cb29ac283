import { describe, expect, it } from 'vitest';
import { horaireCorrespond, minutesDuTexte, tarifInitial } from './tarifs';
import { liste } from './fixtures.test-helpers';

const nuit = liste({ id: 'nuit', activeFrom: '22:00', activeTo: '02:00:00' });

describe('horaireCorrespond', () => {
  it.each([
    ['23:30', true],
    ['01:15', true],
    ['02:00', false],
    ['21:59', false],
    ['22:00', true],
  ])('the 22:00–02:00 list at %s → %s', (heure, attendu) => {
    expect(horaireCorrespond(nuit, 1, minutesDuTexte(heure) ?? -1)).toBe(attendu);
  });

  it('checks weekdays and open-ended spans', () => {
    const weekend = liste({ id: 'we', activeWeekdays: [6, 7], activeFrom: '12:00' });
    expect(horaireCorrespond(weekend, 6, 13 * 60)).toBe(true);
    expect(horaireCorrespond(weekend, 6, 11 * 60)).toBe(false);
    expect(horaireCorrespond(weekend, 5, 13 * 60)).toBe(false);
    expect(horaireCorrespond(weekend, 7, 1439)).toBe(true);
  });
});

describe('tarifInitial', () => {
  const defaut = liste({ id: 'carte', isDefault: true });
  const inactive = liste({ id: 'off', isActive: false, activeFrom: '00:00' });
  const listes = [inactive, defaut, nuit];

  it.each([
    // Libreville is UTC+1: 22:30 UTC is 23:30 there.
    ['2026-12-14T22:30:00Z', 'Africa/Libreville', 'nuit'],
    ['2026-12-15T00:15:00Z', 'Africa/Libreville', 'nuit'],
    ['2026-12-15T01:00:00Z', 'Africa/Libreville', 'carte'],
    ['2026-12-14T12:00:00Z', 'Africa/Libreville', 'carte'],
    // An unusable time zone reads the clock in UTC.
    ['2026-12-14T23:30:00Z', 'Pas/UnFuseau', 'nuit'],
  ])('at %s in %s → %s', (instant, fuseau, attendu) => {
    expect(tarifInitial(listes, new Date(instant), fuseau)?.id).toBe(attendu);
  });

  it('gives none without a matching schedule or a default', () => {
    expect(tarifInitial([nuit], new Date('2026-12-14T12:00:00Z'), 'UTC')).toBeNull();
  });
});
