import { describe, expect, it } from 'vitest';
import { lireReglagesEspace, nomCommerce } from './reglages';

describe('workspace settings', () => {
  it('falls back to the defaults on a missing row or bad values', () => {
    for (const ligne of [null, {}, { currency_code: 'GBP', timezone: 'Mars/Olympus', predicted_rupture_days: 0, dormant_stock_days: 'x' }]) {
      const r = lireReglagesEspace(ligne);
      expect(r).toMatchObject({ currencyCode: 'XAF', timezone: 'Africa/Libreville', predictedRuptureDays: 7, dormantStockDays: 30 });
      expect(r.modules).toEqual({ pos: true, deliveries: true, clients: true, multisite: true, analytics: true, restauration: false });
      expect(r.accueil).toEqual({ salle: true, passe: true, reception: true });
    }
  });

  it.each([
    [{ restauration: true }, { restauration: true, pos: true }],
    [{ restauration: true, pos: false }, { restauration: false, pos: false, deliveries: true }],
    [{ pos: false, deliveries: false }, { pos: false, deliveries: true }],
    [{ clients: false }, { clients: false }],
  ])('modules %j', (modules, attendu) => {
    expect(lireReglagesEspace({ custom_settings: { modules } }).modules).toMatchObject(attendu);
  });

  it('reads the home flags, each on unless set false', () => {
    const r = lireReglagesEspace({ currency_code: 'EUR', timezone: 'Europe/Paris', custom_settings: { accueil: { passe: false, salle: 0 } } });
    expect(r.accueil).toEqual({ salle: true, passe: false, reception: true });
    expect(r).toMatchObject({ currencyCode: 'EUR', timezone: 'Europe/Paris' });
  });

  it('names the business by the first non-empty name', () => {
    expect(nomCommerce('  ', null, ' Chez Ali ')).toBe('Chez Ali');
    expect(nomCommerce(undefined, '')).toBe('Quillmark');
  });
});
