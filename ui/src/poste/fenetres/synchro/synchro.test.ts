import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { User } from '@supabase/supabase-js';
import { installerNavigateurFactice } from '../../../essai/navigateurFactice';
import type { VenteEnFile } from '../../../regles/vente/vente';
import { definirHote } from '../../hote/client';
import { utilisateur } from '../../connexion/session';
import { espaceCourant } from '../../racine/etat';
import { serviceJoignable } from '../../racine/reseau';
import { noter } from '../../donnees/joignable';
import { ajouterALaFile, lireFile, viderFileMemoire } from '../../donnees/file';
import { avisAffiches } from '../../composants/avis';
import { centre, effacerCentre, suivreCentre } from '../../notifications/centre';
import { enAttente, LIMITE_APERCU, nombreEnAttente, nombreRefusees, rafraichir, rafraichirApresAjout, reessayer, refusees, synchroniser } from '../../racine/synchro';

type Reponse = { numero: string } | { refus: string } | 'reseau' | { attendre: Promise<{ numero: string }> };

let espaceNo = 0;
// Each test works in a workspace of its own, since the page's queue outlives a test.
const espaceNeuf = () => `00000000-0000-4000-8000-${String(++espaceNo).padStart(12, '0')}`;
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
          if ('attendre' in r) {
            return r.attendre.then((v) => ({ data: { sale_id: 's', receipt_number: v.numero, total: 1000, change_due: 0 }, error: null, status: 200 })).then(ok, ko);
          }
          if ('refus' in r) return Promise.resolve({ data: null, error: { message: r.refus, code: 'P0001' }, status: 400 }).then(ok, ko);
          return Promise.resolve({ data: { sale_id: 's', receipt_number: r.numero, total: 1000, change_due: 0 }, error: null, status: 200 }).then(ok, ko);
        },
      };
      return b;
    };
    definirHote({ rpc } as never);
    noter(true);
    utilisateur.value = { id: '0f8fad5b-d9cb-469f-a165-70867728950e', email: 'a@b.c' } as User;
    // A fresh page per test: the memory queue lives as long as the module.
    viderFileMemoire();
    espaceCourant.value = { kind: 'org', organizationId: espaceNeuf(), role: 'cashier', nom: 'Maquis' };
    avisAffiches.value = [];
    suivreCentre();
    effacerCentre();
  });
  afterEach(() => vi.unstubAllGlobals());

  const portee = () => ({ userId: '0f8fad5b-d9cb-469f-a165-70867728950e', espace: (espaceCourant.value as { organizationId: string }).organizationId });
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
      ['1 vente refusée : à régulariser', 'Elles restent dans la file avec leur motif.'],
    ]);
    expect(centre.value[0]?.notification).toMatchObject({ cle: 'refus:b', titre: 'Vente PROVISOIRE-B refusée au rejeu', detail: 'Stock insuffisant pour Bière 65 cl. À régulariser dans la file.' });

    // Retried and refused again: two attempts.
    reponses.set('b', [{ refus: 'Stock insuffisant !' }]);
    await reessayer('b');
    expect(refusees.value.map((v) => [v.tentatives, v.motif])).toEqual([[2, 'Stock insuffisant !']]);
  });

  it('"Réessayer" during a replay answers once its sale was sent: every caller shares the running replay', async () => {
    await mettreEnFile('r');
    reponses.set('r', [{ refus: 'Stock insuffisant pour Bière 65 cl' }]);
    await synchroniser();
    await mettreEnFile('a');
    let liberer!: (v: { numero: string }) => void;
    reponses.set('a', [{ attendre: new Promise((ok) => (liberer = ok)) }]);
    reponses.set('r', [{ numero: 'T-9' }]);
    envoyees = [];
    const premiere = synchroniser();
    await vi.waitFor(() => expect(envoyees).toEqual(['a']));
    const seconde = synchroniser();
    const retente = reessayer('r').then(() => [...envoyees]);
    await vi.waitFor(async () => expect((await lireFile(portee())).find((v) => v.reference === 'r')?.statut).toBe('en_attente'));
    liberer({ numero: 'T-8' });
    expect(await retente).toEqual(['a', 'r']);
    expect(seconde).toBe(premiere);
    await premiere;
    expect(refusees.value).toEqual([]);
    expect(enAttente.value).toEqual([]);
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

  it('a backlog longer than what a refresh reads: counted whole, shown by its oldest, replayed to the end in order', async () => {
    const n = 2 * LIMITE_APERCU + 50;
    const refs = Array.from({ length: n }, (_, i) => `v${String(i).padStart(4, '0')}`);
    // Queued newest first: the order comes from creeLe, not from the queue.
    for (const [i, r] of [...refs.entries()].reverse()) {
      await ajouterALaFile(portee(), vente(r, `2026-12-14T08:${String(Math.floor(i / 60)).padStart(2, '0')}:${String(i % 60).padStart(2, '0')}.000Z`));
    }
    await rafraichir();
    expect([nombreEnAttente.value, nombreRefusees.value]).toEqual([n, 0]);
    expect(enAttente.value.map((v) => v.reference)).toEqual(refs.slice(0, LIMITE_APERCU));

    // Everything accepted but one refusal in the second batch and the network lost near the end.
    for (const r of refs.slice(0, n - 20)) reponses.set(r, [{ numero: `T-${r}` }]);
    reponses.set(refs[LIMITE_APERCU + 5]!, [{ refus: 'Article supprimé' }]);
    await synchroniser();
    expect(envoyees).toEqual(refs.slice(0, n - 19));
    expect([nombreEnAttente.value, nombreRefusees.value]).toEqual([20, 1]);
    expect(refusees.value.map((v) => v.reference)).toEqual([refs[LIMITE_APERCU + 5]]);
    expect(enAttente.value.map((v) => v.reference)).toEqual(refs.slice(n - 20));
  });

  it('a sale queued: shown at once in a short queue; behind a long one only the counts are read again', async () => {
    await ajouterALaFile(portee(), vente('a0', '2026-12-14T08:00:00.000Z'));
    await rafraichirApresAjout();
    expect(enAttente.value.map((v) => v.reference)).toEqual(['a0']);

    for (let i = 1; i <= LIMITE_APERCU; i++) await ajouterALaFile(portee(), vente(`a${i}`, `2026-12-14T09:${String(Math.floor(i / 60)).padStart(2, '0')}:${String(i % 60).padStart(2, '0')}.000Z`));
    await rafraichirApresAjout();
    const montres = enAttente.value;
    expect([nombreEnAttente.value, montres.length]).toEqual([LIMITE_APERCU + 1, LIMITE_APERCU]);
    await ajouterALaFile(portee(), vente('nouvelle', '2026-12-14T10:00:00.000Z'));
    await rafraichirApresAjout();
    expect(nombreEnAttente.value).toBe(LIMITE_APERCU + 2);
    expect(enAttente.value).toBe(montres);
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
