import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { User } from '@supabase/supabase-js';
import { installerNavigateurFactice } from '../../../essai/navigateurFactice';
import type { VenteEnFile } from '../../../regles/vente/vente';
import { definirHote } from '../../hote/client';
import { utilisateur } from '../../connexion/session';
import { espaceCourant } from '../../racine/etat';
import { serviceJoignable } from '../../racine/reseau';
import { noter } from '../../donnees/joignable';
import { ajouterALaFile, lireFile } from '../../donnees/file';
import { avisAffiches } from '../../composants/avis';
import { centre, effacerCentre, suivreCentre } from '../../notifications/centre';
import { enAttente, rafraichir, reessayer, refusees, synchroniser } from '../../racine/synchro';

type Reponse = { numero: string } | { refus: string } | 'reseau';

let espaceNo = 0;
const vente = (reference: string, creeLe: string): VenteEnFile => ({
  reference,
  creeLe,
  numeroProvisoire: `PROVISOIRE-${reference.toUpperCase()}`,
  organizationId: 'o1',
  lignes: [{ productId: 'p1', quantity: 1, unitPrice: 1000 }] as VenteEnFile['lignes'],
  paymentMethod: 'cash',
  amountPaid: 1000,
  discount: 0,
  clientId: null,
  customerName: null,
  note: null,
  subtotal: 1000,
  total: 1000,
  statut: 'en_attente',
  tentatives: 0,
  motif: null,
});

describe('queue replay', () => {
  let reponses: Map<string, Reponse[]>;
  let envoyees: string[];
  let sante: boolean;

  beforeEach(() => {
    installerNavigateurFactice();
    vi.stubGlobal('document', { visibilityState: 'visible', hasFocus: () => true });
    vi.stubGlobal('fetch', async () => {
      if (!sante) throw new TypeError('Failed to fetch');
      return { ok: true };
    });
    reponses = new Map();
    envoyees = [];
    sante = true;
    const rpc = (_fn: string, args: { p_client_reference: string }) => {
      const b = {
        abortSignal: () => b,
        retry: () => b,
        then(ok: (r: unknown) => unknown, ko: (e: unknown) => unknown) {
          envoyees.push(args.p_client_reference);
          const r = reponses.get(args.p_client_reference)?.shift() ?? 'reseau';
          if (r === 'reseau') return Promise.reject(new TypeError('Failed to fetch')).then(ok, ko);
          if ('refus' in r) return Promise.resolve({ data: null, error: { message: r.refus, code: 'P0001' }, status: 400 }).then(ok, ko);
          return Promise.resolve({ data: { sale_id: 's', receipt_number: r.numero, total: 1000, change_due: 0 }, error: null, status: 200 }).then(ok, ko);
        },
      };
      return b;
    };
    definirHote({ rpc } as never);
    noter(true);
    utilisateur.value = { id: 'u1', email: 'a@b.c' } as User;
    // A fresh workspace per test: the memory queue lives as long as the module.
    espaceCourant.value = { kind: 'org', organizationId: `o${++espaceNo}`, role: 'cashier', nom: 'Maquis' };
    avisAffiches.value = [];
    suivreCentre();
    effacerCentre();
  });
  afterEach(() => vi.unstubAllGlobals());

  const portee = () => ({ userId: 'u1', espace: (espaceCourant.value as { organizationId: string }).organizationId });
  async function mettreEnFile(...refs: string[]) {
    for (const [i, r] of refs.entries()) await ajouterALaFile(portee(), vente(r, `2026-12-14T08:0${i}:00.000Z`));
  }

  it('sends the oldest first, records a refusal with its reason and goes on', async () => {
    await mettreEnFile('a', 'b', 'c');
    reponses.set('a', [{ numero: 'T-1' }]);
    reponses.set('b', [{ refus: 'Stock insuffisant pour Bière 65 cl' }]);
    reponses.set('c', [{ numero: 'T-2' }]);
    await synchroniser();
    expect(envoyees).toEqual(['a', 'b', 'c']);
    expect(refusees.value.map((v) => [v.reference, v.tentatives, v.motif])).toEqual([['b', 1, 'Stock insuffisant pour Bière 65 cl']]);
    expect(enAttente.value).toEqual([]);
    expect(avisAffiches.value.map((a) => [a.titre, a.detail])).toEqual([
      ['2 ventes synchronisées', 'Tickets T-1, T-2.'],
      ['1 vente refusée : à régulariser', 'Elles restent dans la file avec leur motif.'],
    ]);
    expect(centre.value[0]?.notification).toMatchObject({ cle: 'refus:b', titre: 'Vente PROVISOIRE-B refusée au rejeu', detail: 'Stock insuffisant pour Bière 65 cl. À régulariser dans la file.' });

    // Retried and refused again: two attempts.
    reponses.set('b', [{ refus: 'Stock insuffisant !' }]);
    await reessayer('b');
    expect(refusees.value.map((v) => [v.tentatives, v.motif])).toEqual([[2, 'Stock insuffisant !']]);
  });

  it('stops at the network and keeps the order; the service is then away', async () => {
    await mettreEnFile('a', 'b', 'c');
    reponses.set('a', [{ numero: 'T-1' }]);
    await synchroniser();
    expect(envoyees).toEqual(['a', 'b']);
    expect((await lireFile(portee())).map((v) => [v.reference, v.statut, v.tentatives])).toEqual([
      ['b', 'en_attente', 0],
      ['c', 'en_attente', 0],
    ]);
    expect(serviceJoignable.value).toBe(false);
  });

  it('with nothing to send, asks the health probe', async () => {
    sante = false;
    await synchroniser();
    expect(serviceJoignable.value).toBe(false);
    sante = true;
    await synchroniser();
    expect(serviceJoignable.value).toBe(true);
  });

  it('announces the waiting thresholds once each, titled with the count', async () => {
    await mettreEnFile(...Array.from({ length: 9 }, (_, i) => `x${i}`));
    for (let i = 0; i < 17; i++) await ajouterALaFile(portee(), vente(`y${i}`, `2026-12-14T09:${String(i).padStart(2, '0')}:00.000Z`));
    await rafraichir();
    await rafraichir();
    expect(centre.value.map((e) => e.notification.titre)).toEqual(['26 ventes attendent le réseau']);
  });
});
