// The floor's models without their views: the window's live channels and clock and their stop, the
// line removal's kitchen reading, the settle dialog's state and idempotency key.

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { User } from '@supabase/supabase-js';
import { installerNavigateurFactice } from '../../../essai/navigateurFactice';
import { installerCoquilleDouble } from '../../../pont/double';
import { REGLAGES_CAISSE_DEFAUT } from '../../../regles/vente/catalogue';
import { avisAffiches } from '../../composants/avis';
import { utilisateur } from '../../connexion/session';
import type { DetailAddition, EtatEnvoi, LigneCommande, ResultatReglement } from '../../donnees/salle';
import { oublierReglagesImpression } from '../../impression/reglages';
import { espaceCourant } from '../../racine/etat';

const service = {
  envoi: null as null | (() => Promise<EtatEnvoi>),
  retrait: vi.fn(async () => {}),
  reglement: vi.fn(async (): Promise<ResultatReglement> => ({ saleId: null, receiptNumber: 'C0001-0009', total: 0, changeDue: 0, rejoue: false, orderStatus: 'reglee', resteAPayer: 0 })),
  canaux: [] as { nom: string; ouvert: boolean }[],
};

vi.mock('../../donnees/salle', async (original) => ({
  ...(await original<typeof import('../../donnees/salle')>()),
  lirePlanSalle: async () => ({ rooms: [], tables: [], orders: [] }),
  lireAddition: async () => detailCourant(),
  lireEnvoi: () => service.envoi!(),
  retirerLigne: (...a: unknown[]) => service.retrait(...(a as [])),
  reglerAddition: (...a: unknown[]) => service.reglement(...(a as [])),
  lireVenteEnregistree: async () => {
    throw new Error('Vente introuvable.');
  },
}));
vi.mock('../../donnees/sessionsCaisse', async (original) => ({
  ...(await original<typeof import('../../donnees/sessionsCaisse')>()),
  lireSessionOuverte: async () => null,
}));
vi.mock('../../donnees/direct', () => ({
  suivreDirect: (o: { nom: string }) => {
    const canal = { nom: o.nom, ouvert: true };
    service.canaux.push(canal);
    return () => (canal.ouvert = false);
  },
}));

const { ouvrirSalle, montrerAddition, montrerPlan } = await import('./actions');
const retrait = await import('./retrait');
const reglement = await import('./reglement');
const { detail, dialogue, ecran, horloge, plan, reglagesCaisse } = await import('./modele');

const ligne = (id: string, x: Partial<LigneCommande> = {}): LigneCommande => ({
  id, status: 'envoyee', quantity: 2, unitPrice: 1500, totalValue: 3000, paidSaleId: null, productId: 'p', productName: `Plat ${id}`,
  lineLabel: null, unit: 'portion', note: null, cancelReason: null, receiptNumber: null, ...x,
});
const detailCourant = (): DetailAddition => ({
  order: {
    id: 'o1', code: 'A-0001', status: 'ouverte', warehouseId: null, warehouseName: null, tableId: 't1', tableLabel: 'T1', userId: 'u1', waiterName: 'Clarisse',
    guestCount: 2, customerName: null, clientId: 'c9', billRequestedAt: null, openedAt: null, cancelReason: null, priceListId: null, priceListName: null,
  },
  lines: [ligne('l1'), ligne('l2', { status: 'servie' }), ligne('l3', { status: 'saisie' })],
});
const envoi = (lignes: Array<[string, boolean]>, zones = 1): EtatEnvoi => ({
  zones: Array.from({ length: zones }, (_, i) => ({ id: `z${i}`, name: 'Cuisine', code: 'cuisine', isDefault: i === 0 })),
  lines: lignes.map(([lineId, inKitchen]) => ({ lineId, label: lineId, quantity: 1, unit: 'portion', note: null, inKitchen, zoneId: 'z0', course: 'plat' })),
  tickets: [],
});
const attendre = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => {
  vi.useFakeTimers({ now: Date.parse('2026-12-14T20:00:00Z') });
  installerNavigateurFactice();
  installerCoquilleDouble({ impression: { imprimante: null } });
  oublierReglagesImpression();
  utilisateur.value = { id: 'u1', email: 'a@b.c' } as User;
  espaceCourant.value = { kind: 'org', organizationId: 'o1', role: 'manager', nom: 'Maquis' };
  service.canaux = [];
  service.retrait.mockReset();
  service.reglement.mockClear();
  avisAffiches.value = [];
  detail.value = detailCourant();
  reglagesCaisse.value = { ...REGLAGES_CAISSE_DEFAUT, paymentMethods: ['cash', 'card', 'credit'], requireClientForCredit: true };
});
afterEach(() => {
  vi.useRealTimers();
});

describe('the floor window open and closed', () => {
  it('follows the plan, then the bill shown, on one channel at a time; closing stops the channel and the clock and forgets', async () => {
    const fermerSalle = ouvrirSalle();
    await attendre();
    expect(service.canaux).toEqual([{ nom: 'salle', ouvert: true }]);
    expect(plan.value).not.toBeNull();
    montrerAddition('o1');
    await attendre();
    expect(service.canaux).toEqual([{ nom: 'salle', ouvert: false }, { nom: 'addition', ouvert: true }]);
    montrerPlan();
    await attendre();
    expect(service.canaux.map((c) => `${c.nom}:${c.ouvert}`)).toEqual(['salle:false', 'addition:false', 'salle:true']);
    await vi.advanceTimersByTimeAsync(30_000);
    const heure = horloge.value;
    expect(heure).toBe(Date.now());

    fermerSalle();
    expect(service.canaux.every((c) => !c.ouvert)).toBe(true);
    expect([plan.value, ecran.value]).toEqual([null, { nom: 'plan' }]);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(horloge.value).toBe(heure);
    // Another workspace after the window closed opens nothing.
    espaceCourant.value = { kind: 'org', organizationId: 'o2', role: 'manager', nom: 'Autre' };
    expect(service.canaux).toHaveLength(3);
  });
});

describe('removing a line', () => {
  it('reads the kitchen state before offering gestures; an earlier read that comes late is ignored', async () => {
    let premier!: (e: EtatEnvoi) => void;
    service.envoi = () => new Promise((r) => (premier = r));
    void retrait.demanderRetrait('l1');
    expect(dialogue.value).toEqual({ nom: 'retrait', ligneId: 'l1' });
    expect(retrait.retrait.value?.situation).toBeNull();
    service.envoi = async () => envoi([['l2', false]], 0);
    await retrait.demanderRetrait('l2');
    premier(envoi([['l1', true]]));
    await attendre();
    // l2 is served: its goods are out whatever the kitchen says; no kitchen is active.
    expect(retrait.retrait.value).toMatchObject({ ligneId: 'l2', situation: { dehors: true, cuisine: false } });
  });

  it('unreadable kitchen: the cautious reading and its default gesture', async () => {
    service.envoi = async () => {
      throw new Error('Failed to fetch');
    };
    await retrait.demanderRetrait('l1');
    expect(retrait.retrait.value?.situation).toEqual({ dehors: true, cuisine: false });
    expect(retrait.retrait.value?.geste).toBe(retrait.offresRetrait.value.find((o) => o.refus === null)?.geste);
  });

  it('a refused gesture keeps the dialog open and usable; a done one closes it with its notice', async () => {
    service.envoi = async () => envoi([['l1', false]]);
    await retrait.demanderRetrait('l1');
    retrait.choisirGeste('annuler');
    service.retrait.mockRejectedValueOnce(new Error('La ligne est déjà payée.'));
    await retrait.validerRetrait();
    expect(dialogue.value?.nom).toBe('retrait');
    expect(retrait.retrait.value?.occupe).toBe(false);
    expect(avisAffiches.value.map((a) => [a.titre, a.detail])).toEqual([['Geste refusé', 'La ligne est déjà payée.']]);
    await retrait.validerRetrait();
    expect(service.retrait).toHaveBeenLastCalledWith('annuler', 'l1', '');
    expect(dialogue.value).toBeNull();
    expect(avisAffiches.value.at(-1)?.titre).toBe('Ligne annulée');
  });
});

describe('settling a bill', () => {
  it('opens on the whole bill with the first method and the bill\'s client; says what blocks "Encaisser"', () => {
    reglement.demanderReglement();
    expect([reglement.modeReglement.value, reglement.moyenReglement.value, reglement.clientReglement.value]).toEqual(['tout', 'cash', 'c9']);
    expect(reglement.montantARegler.value).toBe(9000);
    const cas: Array<[string, string, string, string | null]> = [
      ['cash', '8000', 'c9', 'Le montant reçu ne couvre pas la somme à encaisser.'],
      ['cash', '', 'c9', null],
      ['credit', '', '', 'Une vente à crédit demande un client.'],
      ['card', '', '', null],
    ];
    for (const [moyen, recu, client, blocage] of cas) {
      reglement.moyenReglement.value = moyen as 'cash';
      reglement.recuReglement.value = recu;
      reglement.clientReglement.value = client;
      expect(reglement.blocageReglement.value, `${moyen} ${recu} ${client}`).toBe(blocage);
    }
    reglement.modeReglement.value = 'lignes';
    reglement.choisirLigne('l2', 1);
    expect(reglement.montantARegler.value).toBe(1500);
  });

  it('a refusal keeps the reference, so that the retry is the same settlement; a success renews it', async () => {
    reglement.demanderReglement();
    const premiere = reglement.referenceReglement.value;
    service.reglement.mockRejectedValueOnce(new Error('Aucune caisse ouverte.'));
    await reglement.encaisserAddition();
    expect(reglement.erreurReglement.value).toBe('Aucune caisse ouverte.');
    expect(reglement.issueReglement.value).toBeNull();
    await reglement.encaisserAddition();
    expect(service.reglement.mock.calls.map((c) => (c as unknown[])[1] as { reference: string }).map((r) => r.reference)).toEqual([premiere, premiere]);
    expect(reglement.referenceReglement.value).not.toBe(premiere);
    expect(reglement.issueReglement.value).toMatchObject({ ticket: null, erreurTicket: reglement.SANS_VENTE });
    reglement.finirReglement();
    expect([dialogue.value, ecran.value]).toEqual([null, { nom: 'plan' }]);
  });
});
