// The automatic preparation tickets over a stand-in board and the shell double: only the zones
// routed here, each ticket once (across a restart too), passes that never overlap, a failed print
// remembered and announced.

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { User } from '@supabase/supabase-js';
import { installerNavigateurFactice } from '../../essai/navigateurFactice';
import { installerCoquilleDouble } from '../../pont/double';
import { lireReglagesEspace } from '../../regles/espace/reglages';
import type { BonPasse, TableauPasse } from '../donnees/passe';
import { avisAffiches } from '../composants/avis';
import { utilisateur } from '../connexion/session';
import { reglagesEspace } from '../racine/contexte';
import { espaceCourant, etat } from '../racine/etat';
import { oublierReglagesImpression } from './reglages';

const tableau = { bons: [] as BonPasse[], lectures: 0, attente: null as Promise<void> | null, relancer: null as (() => void) | null };

vi.mock('../donnees/passe', () => ({
  lireTableauPasse: async (): Promise<TableauPasse> => {
    tableau.lectures++;
    if (tableau.attente) await tableau.attente;
    return {
      zones: [
        { id: 'z-cuisine', name: 'Cuisine', code: 'cuisine', sortOrder: 0, isDefault: true, isActive: true, warnAfterMinutes: 10, lateAfterMinutes: 20 },
        { id: 'z-grill', name: 'Grill', code: 'grill', sortOrder: 1, isDefault: false, isActive: true, warnAfterMinutes: 10, lateAfterMinutes: 20 },
      ],
      counts: { hold: 0, sent: 0, in_progress: 0, ready: 0, total: 0 },
      tickets: tableau.bons,
    };
  },
}));
vi.mock('../donnees/direct', () => ({
  suivreDirect: (o: { recharger(): void }) => {
    tableau.relancer = o.recharger;
    return () => (tableau.relancer = null);
  },
}));

const { suivreBonsAuto, CLE_MEMOIRE, CLE_RELEVE } = await import('./veilleBons');

const IMPRESSION = { imprimante: 'TM-T20', largeur: 58, couper: true, impressionAuto: false, tiroirEspeces: false, bonsAuto: true, routesBons: [{ zoneId: 'z-cuisine', imprimante: null }] };
const min = 60_000;

function bon(id: string, envoiIlYA: number | null, x: Partial<BonPasse> = {}): BonPasse {
  const t = envoiIlYA === null ? null : new Date(Date.now() - envoiIlYA * min).toISOString();
  return {
    id, orderId: 'o1', orderCode: 'A-0001', tableLabel: 'T2', waiterName: 'Clarisse', zoneId: 'z-cuisine', sequence: 1, course: 'plat',
    status: 'sent', note: null, createdAt: t ?? new Date().toISOString(), sentAt: t,
    items: [{ id: `${id}-1`, label: 'Ndolé viande', quantity: 1, unit: 'portion', note: null, cancelled: false }], ...x,
  };
}

/** The title of each ticket printed ("Table T2 · Envoi" and "1" on two lines of the roll). */
const imprimes = () => window.__DOUBLE__!.etat().appels.filter((a) => a.commande === 'imprimer_bon')
  .map((a) => (a.args.document as { blocs: { texte?: string }[] }).blocs.slice(1, 3).map((b) => b.texte).join(' '));

let arreter: (() => void) | null = null;
function demarrer(options: Parameters<typeof installerCoquilleDouble>[0] = { impression: IMPRESSION }) {
  installerCoquilleDouble(options);
  oublierReglagesImpression();
  arreter = suivreBonsAuto();
  etat.value = { nom: 'poste' };
}
function redemarrer() {
  arreter?.();
  etat.value = { nom: 'demarrage' };
  arreter = suivreBonsAuto();
  etat.value = { nom: 'poste' };
}
const attendre = () => vi.advanceTimersByTimeAsync(50);

describe('automatic preparation tickets', () => {
  beforeEach(() => {
    vi.useFakeTimers({ now: Date.parse('2026-12-14T20:00:00Z') });
    installerNavigateurFactice();
    tableau.bons = [];
    tableau.lectures = 0;
    tableau.attente = null;
    avisAffiches.value = [];
    utilisateur.value = { id: 'u1', email: 'a@b.c' } as User;
    espaceCourant.value = { kind: 'org', organizationId: 'o1', role: 'manager', nom: 'Maquis' };
    reglagesEspace.value = lireReglagesEspace({ custom_settings: { modules: { restauration: true } } });
    etat.value = { nom: 'demarrage' };
  });
  afterEach(() => {
    arreter?.();
    arreter = null;
    etat.value = { nom: 'demarrage' };
    vi.useRealTimers();
  });

  it('prints the routed zone\'s released tickets once, in sending order, and not again after a restart', async () => {
    tableau.bons = [
      bon('b2', 0, { sequence: 2 }), bon('b1', 1), bon('ancien', 5), bon('tenu', null, { status: 'hold' }), bon('grill', 0, { zoneId: 'z-grill' }),
    ];
    demarrer();
    await attendre();
    expect(imprimes()).toEqual(['Table T2 · Envoi 1', 'Table T2 · Envoi 2']);
    expect(Object.keys(JSON.parse(localStorage.getItem(CLE_MEMOIRE)!)).sort()).toEqual(['b1', 'b2']);

    // A change on the board: nothing new. The held ticket released later prints then.
    tableau.relancer!();
    await attendre();
    expect(imprimes()).toHaveLength(2);
    tableau.bons = [...tableau.bons.filter((b) => b.id !== 'tenu'), bon('tenu', 0, { sequence: 3 })];
    await vi.advanceTimersByTimeAsync(5 * min);
    redemarrer();
    await attendre();
    expect(imprimes()).toHaveLength(3);
    expect(Number(localStorage.getItem(CLE_RELEVE))).toBe(Date.now() - 50);
  });

  it('catches after a restart a ticket sent in the two minutes before the last read', async () => {
    demarrer();
    await attendre();
    await vi.advanceTimersByTimeAsync(10 * min);
    // Sent 1 min before the last read, seen only now.
    tableau.bons = [bon('tardif', 11)];
    redemarrer();
    await attendre();
    expect(imprimes()).toHaveLength(1);
  });

  it('never overlaps passes: a trigger during a pass makes exactly one more', async () => {
    let liberer!: () => void;
    tableau.attente = new Promise((r) => (liberer = r));
    demarrer();
    await attendre();
    tableau.relancer!();
    tableau.relancer!();
    await attendre();
    expect(tableau.lectures).toBe(1);
    tableau.attente = null;
    liberer();
    await attendre();
    expect(tableau.lectures).toBe(2);
  });

  it('remembers a ticket whose print failed and says to reprint it from the pass', async () => {
    tableau.bons = [bon('b1', 0)];
    demarrer({ impression: IMPRESSION, echecs: { imprimer_bon: "L'imprimante est hors ligne." } });
    await attendre();
    expect(avisAffiches.value.map((a) => [a.titre, a.detail])).toEqual([
      ['Bon cuisine non imprimé', "Table T2 · Envoi 1 — L'imprimante est hors ligne. Réimprimez-le depuis la Passe."],
    ]);
    tableau.relancer!();
    await attendre();
    expect(window.__DOUBLE__!.etat().appels.filter((a) => a.commande === 'imprimer_bon')).toHaveLength(1);
  });

  it('does nothing while the setting is off or no zone prints here', async () => {
    tableau.bons = [bon('b1', 0)];
    demarrer({ impression: { ...IMPRESSION, bonsAuto: false } });
    await attendre();
    expect(tableau.lectures).toBe(0);
    arreter?.();
    demarrer({ impression: { ...IMPRESSION, imprimante: null } });
    await attendre();
    expect(tableau.lectures).toBe(0);
  });
});
