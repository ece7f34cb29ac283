import { describe, expect, it } from 'vitest';
import {
  avisRejeu,
  classerEchecAppel,
  classerTexteEchec,
  compterAutresEspaces,
  injoignableApres,
  ligneAutresEspaces,
  ligneEtatSynchro,
  ligneSuiteDeListe,
  notificationRefus,
  notificationReseau,
  notificationSeuil,
  rejouer,
  type ResultatEnvoi,
} from './synchro';
import type { VenteEnFile } from '../vente/vente';

const vente = (reference: string, creeLe: string, x: Partial<VenteEnFile> = {}): VenteEnFile => ({
  reference,
  creeLe,
  numeroProvisoire: `PROVISOIRE-${reference.toUpperCase()}`,
  organizationId: null,
  lignes: [],
  paymentMethod: 'cash',
  amountPaid: 0,
  discount: 0,
  clientId: null,
  customerName: null,
  note: null,
  subtotal: 0,
  total: 0,
  statut: 'en_attente',
  tentatives: 0,
  motif: null,
  ...x,
});

describe('classification', () => {
  it.each([
    ['TypeError: Failed to fetch', 'reseau'],
    ['NetworkError when attempting to fetch resource.', 'reseau'],
    ['Délai dépassé : le serveur n\'a pas répondu.', 'reseau'],
    ['503 Service Unavailable', 'reseau'],
    ['Stock insuffisant pour « Jus »', 'refus'],
    ['', 'refus'],
  ])('%j → %s', (texte, attendu) => {
    expect(classerTexteEchec(texte)).toBe(attendu);
  });

  it.each<[Parameters<typeof classerEchecAppel>[0], { issue: string; message: string }]>([
    [{ exception: new Error('boom') }, { issue: 'reseau', message: 'boom' }],
    [{ erreur: { abandonne: true, message: 'AbortError' } }, { issue: 'reseau', message: 'Délai dépassé : le serveur n\'a pas répondu.' }],
    [{ erreur: { status: 502, code: 'X', message: 'Bad gateway' } }, { issue: 'reseau', message: 'Bad gateway' }],
    [{ erreur: { status: 0, message: '' } }, { issue: 'reseau', message: '' }],
    [{ erreur: { status: 400, code: 'P0001', message: 'timeout du stock' } }, { issue: 'refus', message: 'timeout du stock' }],
    [{ erreur: { status: 400, message: 'fetch failed' } }, { issue: 'reseau', message: 'fetch failed' }],
    [{ erreur: { status: 400, message: 'Client inconnu' } }, { issue: 'refus', message: 'Client inconnu' }],
  ])('%j', (echec, attendu) => {
    expect(classerEchecAppel(echec)).toEqual(attendu);
  });
});

function file(reponses: Record<string, ResultatEnvoi>) {
  const journal: string[] = [];
  return {
    journal,
    ops: {
      envoyer: async (v: VenteEnFile) => {
        journal.push(`envoyer ${v.reference}`);
        return reponses[v.reference] ?? { ok: true as const, numero: `N-${v.reference}` };
      },
      marquerSynchronisee: async (reference: string, numero: string) => {
        journal.push(`synchronisee ${reference} ${numero}`);
      },
      consigner: async (v: VenteEnFile) => {
        journal.push(`consigner ${v.reference} ${v.statut} ${v.tentatives} ${v.motif}`);
      },
    },
  };
}

describe('rejouer', () => {
  const ventes = [vente('c', '2026-12-14T10:03:00Z'), vente('a', '2026-12-14T10:01:00Z'), vente('b', '2026-12-14T10:02:00Z')];

  it('goes on after a refusal, oldest first', async () => {
    const { ops, journal } = file({ b: { ok: false, issue: 'refus', message: 'Stock insuffisant' } });
    const bilan = await rejouer(ventes, ops);
    expect(journal).toEqual([
      'envoyer a',
      'synchronisee a N-a',
      'envoyer b',
      'consigner b refusee 1 Stock insuffisant',
      'envoyer c',
      'synchronisee c N-c',
    ]);
    expect([bilan.synchronisees.length, bilan.refusees.length, bilan.reseauIndisponible]).toEqual([2, 1, false]);
  });

  it('stops at the network, leaving the rest waiting', async () => {
    const { ops, journal } = file({ b: { ok: false, issue: 'reseau', message: 'Failed to fetch' } });
    const bilan = await rejouer(ventes, ops);
    expect(journal).toEqual(['envoyer a', 'synchronisee a N-a', 'envoyer b']);
    expect(bilan.reseauIndisponible).toBe(true);
  });

  it('skips refused sales and counts a second refusal', async () => {
    const { ops, journal } = file({ r: { ok: false, issue: 'refus', message: '' } });
    await rejouer([vente('x', '1', { statut: 'refusee', tentatives: 1 }), vente('r', '2', { tentatives: 1 })], ops);
    expect(journal).toEqual(['envoyer r', 'consigner r refusee 2 Refus sans motif.']);
  });

  it('marks each sale while the next is sent, one mark at a time, all done before it answers', async () => {
    const journal: string[] = [];
    const marques: Array<() => void> = [];
    const ops = {
      envoyer: async (v: VenteEnFile) => {
        journal.push(`envoyer ${v.reference}`);
        return v.reference === 'b' ? { ok: false as const, issue: 'refus' as const, message: 'Non' } : { ok: true as const, numero: `N-${v.reference}` };
      },
      marquerSynchronisee: (reference: string) => {
        journal.push(`marque ${reference} commencée`);
        return new Promise<void>((fin) => marques.push(() => {
          journal.push(`marque ${reference} finie`);
          fin();
        }));
      },
      consigner: async (v: VenteEnFile) => {
        journal.push(`consigner ${v.reference}`);
      },
    };
    let fini = false;
    const replay = rejouer([...ventes, vente('d', '2026-12-14T10:04:00Z')], ops).then((b) => ((fini = true), b));
    const laisser = async () => {
      for (let i = 0; i < 10; i++) await Promise.resolve();
    };
    await laisser();
    expect(journal).toEqual(['envoyer a', 'marque a commencée', 'envoyer b']);
    marques.shift()!();
    await laisser();
    // The refusal is recorded once the mark before it is done; c is sent while its mark is pending.
    expect(journal.slice(3)).toEqual(['marque a finie', 'consigner b', 'envoyer c', 'marque c commencée', 'envoyer d']);
    marques.shift()!();
    await laisser();
    expect(journal.slice(8)).toEqual(['marque c finie', 'marque d commencée']);
    expect(fini).toBe(false);
    marques.shift()!();
    const bilan = await replay;
    expect(bilan.synchronisees.map((s) => s.vente.reference)).toEqual(['a', 'c', 'd']);
  });

  it('a mark that fails interrupts the replay', async () => {
    const { ops, journal } = file({});
    ops.marquerSynchronisee = async (reference: string) => {
      journal.push(`synchronisee ${reference}`);
      if (reference === 'a') throw new Error('Base locale injoignable.');
    };
    await expect(rejouer(ventes, ops)).rejects.toThrow('Base locale injoignable.');
    // b was on its way while a's mark failed: the service recognises it when it is sent again.
    expect(journal).toEqual(['envoyer a', 'synchronisee a', 'envoyer b']);
  });

  it('asks the health probe only when nothing happened', async () => {
    const vide = { synchronisees: [], refusees: [], reseauIndisponible: false };
    expect(await injoignableApres(vide, async () => false)).toBe(true);
    expect(await injoignableApres(vide, async () => true)).toBe(false);
    expect(await injoignableApres({ ...vide, reseauIndisponible: true }, async () => true)).toBe(true);
    expect(await injoignableApres({ ...vide, refusees: [vente('r', '1')] }, async () => false)).toBe(false);
  });
});

describe('notices and notifications', () => {
  it('announces synchronised and refused sales', () => {
    expect(
      avisRejeu({
        synchronisees: [
          { vente: vente('a', '1'), numero: 'T-1' },
          { vente: vente('b', '2'), numero: 'T-2' },
        ],
        refusees: [vente('c', '3')],
        reseauIndisponible: false,
      }),
    ).toEqual([
      { ton: 'succes', titre: '2 ventes synchronisées', detail: 'Tickets T-1, T-2.' },
      { ton: 'alerte', titre: '1 vente refusée : à régulariser', detail: 'Elles restent dans la file avec leur motif.' },
    ]);
    const une = { synchronisees: [{ vente: vente('a', '1'), numero: 'C0032-0013' }], refusees: [], reseauIndisponible: false };
    expect(avisRejeu(une, 'BB-')[0]?.detail).toBe('Tickets BB-C0032-0013.');
    const deux = { synchronisees: [], refusees: [vente('c', '3'), vente('d', '4')], reseauIndisponible: false };
    expect(avisRejeu(deux)[0]?.detail).toBe('Elles restent dans la file avec leur motif.');
  });

  it.each<[string | null, string]>([
    ['Stock insuffisant !', 'Stock insuffisant. À régulariser dans la file.'],
    ['Client bloqué!', 'Client bloqué. À régulariser dans la file.'],
    ['  Client bloqué.  ', 'Client bloqué. À régulariser dans la file.'],
    ['Client bloqué', 'Client bloqué. À régulariser dans la file.'],
    [null, 'À régulariser dans la file des ventes hors ligne.'],
  ])('refusal reason %j', (motif, detail) => {
    const n = notificationRefus({ reference: 'r1', numeroProvisoire: 'PROVISOIRE-R1', motif });
    expect(n).toEqual({ cle: 'refus:r1', famille: 'caisse', ton: 'erreur', titre: 'Vente PROVISOIRE-R1 refusée au rejeu', detail, cible: 'synchro' });
  });

  it.each<[number, string | null, string | null]>([
    [9, null, null],
    [10, 'file:10', '10 ventes attendent le réseau'],
    [26, 'file:25', '26 ventes attendent le réseau'],
    [50, 'file:50', '50 ventes attendent le réseau'],
    [140, 'file:100', '140 ventes attendent le réseau'],
  ])('%d waiting', (n, cle, titre) => {
    const notif = notificationSeuil(n);
    expect([notif?.cle ?? null, notif?.titre ?? null]).toEqual([cle, titre]);
  });

  it('keys network changes to the minute', () => {
    const maintenant = new Date('2026-12-14T05:07:42.123Z');
    expect(notificationReseau(true, maintenant, 3)).toEqual({
      cle: 'reseau:retour:2026-12-14T05:07',
      famille: 'caisse',
      ton: 'succes',
      titre: 'Réseau retrouvé',
      detail: '3 ventes en attente partent vers le serveur.',
      cible: 'synchro',
    });
    expect(notificationReseau(true, maintenant, 1).detail).toBe('1 vente en attente part vers le serveur.');
    expect(notificationReseau(false, maintenant, 0)).toMatchObject({ cle: 'reseau:coupe:2026-12-14T05:07', ton: 'alerte', titre: 'Poste hors ligne' });
  });
});

describe('synchronisation window', () => {
  it.each<[boolean, number, number, string]>([
    [false, 0, 0, 'Hors ligne — aucune vente en attente'],
    [false, 1, 0, 'Hors ligne — 1 vente en attente'],
    [false, 3, 2, 'Hors ligne — 3 ventes en attente'],
    [true, 2, 0, 'Connexion rétablie — 2 ventes à synchroniser'],
    [true, 1, 2, '2 ventes refusées à régulariser — 1 vente à synchroniser'],
    [true, 0, 1, '1 vente refusée à régulariser'],
    [true, 0, 0, 'Tout est synchronisé : aucune vente n\'attend le serveur.'],
  ])('online %s, %d waiting, %d refused', (enLigne, attente, refus, attendu) => {
    expect(ligneEtatSynchro(enLigne, attente, refus)).toBe(attendu);
  });

  it('counts the other workspaces', () => {
    expect(compterAutresEspaces([['org-1', 2], ['personnel', 3], ['org-2', 1]], 'org-1')).toBe(4);
    expect(ligneAutresEspaces(1)).toBe('1 autre vente attend dans un autre espace : rouvrez cet espace pour la synchroniser.');
    expect(ligneAutresEspaces(0)).toBeNull();
  });

  it('says how many sales a long queue has beyond the oldest shown', () => {
    for (const [total, montrees, ligne] of [
      [100, 100, null],
      [0, 0, null],
      [101, 100, 'Et 1 vente plus récente.'],
      [10000, 100, 'Et 9\u202f900 ventes plus récentes.'],
    ] as const) {
      expect(ligneSuiteDeListe(total, montrees)).toBe(ligne);
    }
  });
});
