import { afterEach, describe, expect, it, vi } from 'vitest';
import { dateDuJour } from './dates';

describe('dateDuJour', () => {
  afterEach(() => vi.unstubAllGlobals());

  it.each([
    ['2026-12-14T23:30:00Z', 'Africa/Libreville', '2026-12-15'],
    ['2026-12-31T23:30:00Z', 'Africa/Libreville', '2027-01-01'],
    ['2026-12-14T23:30:00Z', 'America/Toronto', '2026-12-14'],
    ['2026-12-14T23:30:00Z', 'Pas/UneZone', '2026-12-14'],
    ['2026-12-14T23:30:00Z', '', '2026-12-14'],
  ])('%s in %s is %s', (instant, fuseau, attendu) => {
    expect(dateDuJour(new Date(instant), fuseau)).toBe(attendu);
  });

  // The station's WebKit uses the system ICU, whose locale patterns differ from Node's.
  it('does not depend on a locale date pattern', () => {
    class MotifIcu72 extends Intl.DateTimeFormat {
      override format = () => '12/14/2026';
    }
    vi.stubGlobal('Intl', { ...Intl, DateTimeFormat: MotifIcu72 });
    expect(dateDuJour(new Date('2026-12-14T12:00:00Z'), 'Africa/Libreville')).toBe('2026-12-14');
  });
});
