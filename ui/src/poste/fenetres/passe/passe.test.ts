// The pass's model without its view: open, it reads the board and follows the workspace's channel,
// its clock ticking only while the window shows; closed, nothing runs. Cancelling a ticket.

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installerNavigateurFactice } from '../../../essai/navigateurFactice';
import { avisAffiches } from '../../composants/avis';
import { fenetreVisible } from '../../accueil/fenetres';
import type { BonPasse, TableauPasse } from '../../donnees/passe';
import { espaceCourant } from '../../racine/etat';

const service = { lectures: 0, avancer: vi.fn(async () => {}), canaux: [] as { espace: string; ouvert: boolean; recharger(): void }[] };

vi.mock('../../donnees/passe', () => ({
  lireTableauPasse: async (): Promise<TableauPasse> => {
    service.lectures++;
    return { zones: [], counts: { hold: 0, sent: 0, in_progress: 0, ready: 0, total: 0 }, tickets: [] };
  },
  avancerBon: (...a: unknown[]) => service.avancer(...(a as [])),
}));
vi.mock('../../donnees/direct', () => ({
  suivreDirect: (o: { espace: { organizationId: string }; recharger(): void }) => {
    const canal = { espace: o.espace.organizationId, ouvert: true, recharger: o.recharger };
    service.canaux.push(canal);
    return () => (canal.ouvert = false);
  },
}));

const passe = await import('./modele');

const bon = { id: 'b1', tableLabel: 'T2', orderCode: 'A-0001', sequence: 1, course: 'plat', items: [] } as unknown as BonPasse;
const espace = (id: string) => ({ kind: 'org' as const, organizationId: id, role: 'manager' as const, nom: id });

beforeEach(() => {
  vi.useFakeTimers({ now: Date.parse('2026-12-14T20:00:00Z') });
  installerNavigateurFactice();
  espaceCourant.value = espace('o1');
  fenetreVisible.value = 'passe';
  service.lectures = 0;
  service.canaux = [];
  service.avancer.mockReset();
  avisAffiches.value = [];
});
afterEach(() => vi.useRealTimers());

describe('the pass open and closed', () => {
  it('reads, follows the workspace\'s channel and ticks while shown; closed, nothing runs', async () => {
    const fermer = passe.ouvrirPasse();
    await vi.advanceTimersByTimeAsync(0);
    expect(service.lectures).toBe(1);
    service.canaux[0]!.recharger();
    await vi.advanceTimersByTimeAsync(0);
    expect(service.lectures).toBe(2);

    fenetreVisible.value = 'salle';
    const avant = passe.horlogePasse.value;
    await vi.advanceTimersByTimeAsync(passe.INTERVALLE_HORLOGE_PASSE_MS);
    expect(passe.horlogePasse.value).toBe(avant);
    fenetreVisible.value = 'passe';
    await vi.advanceTimersByTimeAsync(passe.INTERVALLE_HORLOGE_PASSE_MS);
    expect(passe.horlogePasse.value).toBe(Date.now());

    espaceCourant.value = espace('o2');
    expect(service.canaux.map((c) => [c.espace, c.ouvert])).toEqual([['o1', false], ['o2', true]]);

    fermer();
    expect(service.canaux.every((c) => !c.ouvert)).toBe(true);
    const heure = passe.horlogePasse.value;
    await vi.advanceTimersByTimeAsync(4 * passe.INTERVALLE_HORLOGE_PASSE_MS);
    espaceCourant.value = espace('o3');
    expect([passe.horlogePasse.value, service.canaux.length]).toEqual([heure, 2]);
  });
});

describe('cancelling a ticket', () => {
  it.each<[string, string, boolean]>([
    ['no reason', '  ', false],
    ['a reason too long', 'x'.repeat(301), false],
    ['a reason', 'Rupture de poisson', true],
  ])('with %s: sent %s', async (_, motif, envoye) => {
    passe.demanderAnnulation(bon);
    passe.saisirMotif(motif);
    await passe.confirmerAnnulation();
    expect(service.avancer.mock.calls.length > 0).toBe(envoye);
    expect(passe.annulation.value === null).toBe(envoye);
    passe.fermerAnnulation();
  });

  it('a refusal keeps the dialog with its reason, ready to try again', async () => {
    service.avancer.mockRejectedValueOnce(new Error('Ce bon est déjà servi.'));
    passe.demanderAnnulation(bon);
    passe.saisirMotif('Erreur de saisie');
    await passe.confirmerAnnulation();
    expect(passe.annulation.value).toMatchObject({ motif: 'Erreur de saisie', occupe: false });
    expect(avisAffiches.value.map((a) => a.detail)).toEqual(['Ce bon est déjà servi.']);
    expect(service.avancer).toHaveBeenCalledWith('b1', 'cancelled', 'Erreur de saisie');
  });
});
