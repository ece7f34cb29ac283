import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { SupabaseClient, User } from '@supabase/supabase-js';
import { installerNavigateurFactice } from '../../essai/navigateurFactice';
import { utilisateur } from '../connexion/session';
import { definirHote } from '../hote/client';
import { sessionCaisse } from '../racine/contexte';
import { espaceCourant } from '../racine/etat';
import { serviceJoignable } from '../racine/reseau';
import { chargerComptoir, suivreChangementsComptoir } from '../fenetres/comptoir/chargement';
import { produits, quitterComptoir } from '../fenetres/comptoir/modele';
import { annulerTicket } from '../fenetres/journal/modele';
import type { TicketJournal } from './journal';
import { DELAI_CHANGEMENTS_MS, signaler, suivreChangements, type DonneeEspace, type Fait } from './changements';
import { enregistrerReglement } from './reglementsClients';
import { corrigerStock } from './stock';

// What each window of the till follows, as its model subscribes.
const FENETRES: Readonly<Record<string, readonly DonneeEspace[]>> = {
  comptoir: ['stock', 'soldes', 'caisse'],
  journal: ['ventes'],
  caisse: ['caisse', 'ventes'],
  clients: ['soldes'],
  stock: ['stock'],
};

function ouvrirToutes(): { recharges: string[]; fermer(): void } {
  const recharges: string[] = [];
  const arrets = Object.entries(FENETRES).map(([nom, donnees]) => suivreChangements(donnees, () => recharges.push(nom)));
  return { recharges, fermer: () => arrets.forEach((a) => a()) };
}

describe('changements de l’espace : qui recharge quoi', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  const CAS: ReadonlyArray<[Fait, string[]]> = [
    ['vente', ['comptoir', 'journal', 'caisse', 'clients', 'stock']],
    ['annulation', ['comptoir', 'journal', 'caisse', 'clients', 'stock']],
    ['reglementTable', ['comptoir', 'journal', 'caisse', 'clients', 'stock']],
    ['correctionStock', ['comptoir', 'stock']],
    ['comptage', ['comptoir', 'stock']],
    ['reception', ['comptoir', 'stock']],
    ['paiementClient', ['comptoir', 'caisse', 'clients']],
    ['ouvertureCaisse', ['comptoir', 'caisse']],
    ['clotureCaisse', ['comptoir', 'caisse']],
  ];
  it.each(CAS)('%s recharge %j, une fois chacune', (fait, attendues) => {
    const f = ouvrirToutes();
    signaler(fait);
    expect(f.recharges).toEqual([]);
    vi.advanceTimersByTime(DELAI_CHANGEMENTS_MS);
    expect([...f.recharges].sort()).toEqual([...attendues].sort());
    f.fermer();
  });

  it('une rafale fait un seul rechargement ; une fenêtre fermée ne recharge plus, même ce qui était prévu', () => {
    const f = ouvrirToutes();
    signaler('vente');
    vi.advanceTimersByTime(DELAI_CHANGEMENTS_MS - 1);
    signaler('annulation');
    signaler('correctionStock');
    vi.advanceTimersByTime(DELAI_CHANGEMENTS_MS);
    expect(f.recharges.filter((n) => n === 'comptoir')).toHaveLength(1);
    expect(f.recharges.filter((n) => n === 'stock')).toHaveLength(1);

    signaler('vente');
    f.fermer();
    vi.advanceTimersByTime(DELAI_CHANGEMENTS_MS * 2);
    expect(f.recharges).toHaveLength(5);
  });
});

// The service behind the real data layer: a sale of 1 "Castel 65 cl" leaves 179, its cancellation
// puts 180 back; correcting the stock and a client payment move what the counter reads too.
const service = { reste: 179, corrige: null as number | null, paye: 0, refuser: false };
type Reponse = { data: unknown; error: { message: string } | null; status: number };

function hoteFactice() {
  const lecture = (table: string): Reponse => {
    if (table === 'cash_register_sessions') {
      return { data: { id: 's1', code: 'C0001', warehouse_id: 'w', opening_float: 0, sale_count: 1, opened_at: '2026-12-14T08:00:00Z' }, error: null, status: 200 };
    }
    if (table === 'clients') return { data: [{ id: 'c1', name: 'Awa', phone: null, credit_limit: 50000 }], error: null, status: 200 };
    if (table === 'pos_sales') return { data: [{ id: 'v1', client_id: 'c1', total: 10000, sold_at: '2026-12-14T09:00:00Z' }], error: null, status: 200 };
    if (table === 'client_payments' && service.paye > 0) {
      return { data: [{ client_id: 'c1', amount: service.paye, pos_sale_id: null, cancelled_at: null }], error: null, status: 200 };
    }
    return { data: [], error: null, status: 200 };
  };
  const requete = (r: () => Reponse): unknown =>
    new Proxy({}, { get: (_, cle) => (cle === 'then' ? (ok: (x: Reponse) => unknown) => Promise.resolve(r()).then(ok) : () => requete(r)) });
  const rpc = (fn: string, args: Record<string, unknown>): Reponse => {
    if (service.refuser) return { data: null, error: { message: 'Vente déjà annulée' }, status: 400 };
    if (fn === 'void_pos_sale') service.reste = 180;
    if (fn === 'apply_stock_correction') service.corrige = Number(args.p_new_quantity);
    if (fn === 'record_client_payment') service.paye += Number(args.p_amount);
    if (fn === 'pos_catalogue') {
      return { data: [{ id: 'castel', name: 'Castel 65 cl', unit: 'bouteille', unit_price: 700, tracks_stock: true, available_qty: service.corrige ?? service.reste }], error: null, status: 200 };
    }
    return { data: null, error: null, status: 200 };
  };
  definirHote({ from: (t: string) => requete(() => lecture(t)), rpc: (fn: string, a: Record<string, unknown>) => requete(() => rpc(fn, a)) } as unknown as SupabaseClient);
}

const reste = () => produits.value.find((p) => p.id === 'castel')?.available;

describe('ce qu’une fenêtre change arrive au comptoir ouvert', () => {
  let fermerComptoir: () => void = () => {};
  beforeEach(async () => {
    installerNavigateurFactice();
    delete (globalThis as Record<string, unknown>).__QUILLMARK__;
    Object.assign(service, { reste: 179, corrige: null, paye: 0, refuser: false });
    hoteFactice();
    serviceJoignable.value = true;
    espaceCourant.value = { kind: 'org', organizationId: 'org', role: 'owner', nom: 'Maquis' };
    utilisateur.value = { id: 'u1', email: 'c@x' } as User;
    sessionCaisse.value = null;
    await chargerComptoir();
    fermerComptoir = suivreChangementsComptoir();
  });
  afterEach(() => {
    fermerComptoir();
    quitterComptoir();
  });

  it('un ticket annulé au journal remet « Reste 180 » sur le comptoir, sans rechargement à la main', async () => {
    expect(reste()).toBe(179);
    const ticket = { id: 'v1' } as TicketJournal;
    expect(await annulerTicket(ticket, 'Erreur de saisie')).toBe(true);
    await vi.waitFor(() => expect(reste()).toBe(180));
  });

  it('une correction de stock arrive au comptoir ; une annulation refusée ne recharge rien', async () => {
    await corrigerStock(espaceCourant.value!, 'w', 'castel', 24, '');
    await vi.waitFor(() => expect(reste()).toBe(24));

    service.refuser = true;
    service.corrige = 3;
    // On the test's clock: twice the changes' delay goes by and no reload was due.
    vi.useFakeTimers();
    try {
      expect(await annulerTicket({ id: 'v1' } as TicketJournal, '')).toBe(false);
      await vi.advanceTimersByTimeAsync(DELAI_CHANGEMENTS_MS * 2);
    } finally {
      vi.useRealTimers();
    }
    expect(reste()).toBe(24);
  });

  it('un règlement de client fait baisser son solde au comptoir', async () => {
    const { clients } = await import('../fenetres/comptoir/modele');
    expect(clients.value.find((c) => c.id === 'c1')?.solde).toBe(10000);
    await enregistrerReglement(espaceCourant.value!, 'c1', 4000, 'cash', '');
    await vi.waitFor(() => expect(clients.value.find((c) => c.id === 'c1')?.solde).toBe(6000));
  });
});
