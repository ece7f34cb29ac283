import { describe, expect, it } from 'vitest';
import { zonesDuTableau } from './zones';

describe('zonesDuTableau', () => {
  it('keeps the active zones in their order, with the default thresholds', () => {
    const zones = zonesDuTableau({
      zones: [
        { id: 'b2', name: 'Bar', code: 'BAR', sort_order: 1 },
        { id: 'a1', name: 'Cuisine', code: 'CUIS', sort_order: 0, is_default: true, warn_after_minutes: 5 },
        { id: 'c3', name: 'Grill', code: 'GRIL', sort_order: 2, is_active: false },
        { name: 'Sans id' },
      ],
      tickets: [],
    });
    expect(zones.map((z) => [z.id, z.warnAfterMinutes, z.lateAfterMinutes])).toEqual([
      ['a1', 5, 20],
      ['b2', 10, 20],
    ]);
    expect(zonesDuTableau(null)).toEqual([]);
  });
});
