// The stock alerts' timing over stand-ins of their reads: 15 s after the till opens, every 20
// minutes, on coming back to the front only when the last survey is over 5 minutes old; never two
// at once; nothing when the family "stock" is off; and no second announcement of the same products.

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { User } from '@supabase/supabase-js';
import { installerNavigateurFactice } from '../../essai/navigateurFactice';
import { installerCoquilleDouble } from '../../pont/double';
import { assembler, lireReglagesStock } from '../../regles/stock/catalogue';
import { utilisateur } from '../connexion/session';
import { espaceCourant, etat } from '../racine/etat';
import { centre, changerPreferences, effacerCentre, lirePreferences, suivreCentre } from './centre';

const lectures = { releves: 0, ventes: 0, attente: null as Promise<void> | null };

vi.mock('../donnees/stockAlertes', () => ({
  lireReglagesNotifications: async () => {
    lectures.releves++;
    if (lectures.attente) await lectures.attente;
    return {};
  },
  lirePreferencesAlertes: async () => ({ predictedRupture: false }),
  lireActiviteVentes: async () => {
    lectures.ventes++;
    return [];
  },
}));
vi.mock('../donnees/stock', () => ({
  lireReglagesStockEspace: async () => lireReglagesStock(null),
  lireEntrepots: async () => [{ id: 'w1', name: 'Dépôt', isDefault: true }],
  lireProduitsStock: async () =>
    assembler(['Régab', 'Castel', 'Guinness', 'Fanta', 'Sprite'].map((name, i) => ({ id: `p${i}`, name, unit: 'bouteille' })), []),
  lireQuantites: async () => new Map([['p0', 1], ['p1', 2]]),
}));

const { suivreAlertesStock, releverStock } = await import('./alertesStock');

const page = new EventTarget();
const doc = Object.assign(new EventTarget(), { visibilityState: 'visible', hasFocus: () => true });

let arreter: (() => void) | null = null;

async function avancer(ms: number) {
  await vi.advanceTimersByTimeAsync(ms);
}

describe('stock alerts', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    installerNavigateurFactice();
    installerCoquilleDouble({});
    const g = globalThis as unknown as Record<string, unknown>;
    g.addEventListener = page.addEventListener.bind(page);
    g.removeEventListener = page.removeEventListener.bind(page);
    g.dispatchEvent = page.dispatchEvent.bind(page);
    g.document = doc;
    lectures.releves = 0;
    lectures.ventes = 0;
    lectures.attente = null;
    changerPreferences(lirePreferences());
    utilisateur.value = { id: 'u1', email: 'a@b.c' } as User;
    espaceCourant.value = { kind: 'org', organizationId: 'o1', role: 'manager', nom: 'Maquis' };
    suivreCentre();
    effacerCentre();
    etat.value = { nom: 'demarrage' };
  });
  afterEach(() => {
    arreter?.();
    etat.value = { nom: 'demarrage' };
    vi.useRealTimers();
  });

  it('surveys 15 s after opening then every 20 minutes, and announces five low products once, grouped', async () => {
    arreter = suivreAlertesStock();
    etat.value = { nom: 'poste' };
    await avancer(14_999);
    expect(lectures.releves).toBe(0);
    await avancer(1);
    expect(lectures.releves).toBe(1);
    expect(lectures.ventes).toBe(0);
    expect(centre.value.map((e) => [e.notification.titre, e.notification.detail])).toEqual([['Stock faible : 5 produits', 'Fanta, Guinness, Sprite…']]);
    await avancer(1_200_000);
    expect(lectures.releves).toBe(2);
    expect(centre.value).toHaveLength(1);
  });

  it('coming back to the front surveys again only after 5 minutes', async () => {
    arreter = suivreAlertesStock();
    etat.value = { nom: 'poste' };
    await avancer(15_000);
    await avancer(60_000);
    page.dispatchEvent(new Event('focus'));
    await avancer(0);
    expect(lectures.releves).toBe(1);
    await avancer(300_000);
    page.dispatchEvent(new Event('focus'));
    await avancer(0);
    expect(lectures.releves).toBe(2);
  });

  it('never runs two surveys at once, and none when the family is off', async () => {
    etat.value = { nom: 'poste' };
    let liberer!: () => void;
    lectures.attente = new Promise((r) => (liberer = r));
    const premier = releverStock();
    await releverStock();
    liberer();
    await premier;
    expect(lectures.releves).toBe(1);
    changerPreferences({ familles: { stock: false } });
    await releverStock();
    expect(lectures.releves).toBe(1);
  });
});
