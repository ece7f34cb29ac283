import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { serviceJoignable } from '../racine/reseau';
import { appeler, INTERVALLE_SONDE_APPEL_MS, noter, type Requete } from './joignable';

function requete(reponse: () => Promise<{ data: unknown; error: { message: string } | null; status: number }>) {
  const faite = { n: 0, relances: [] as boolean[] };
  const q = {
    retry(actif: boolean) {
      faite.relances.push(actif);
      return q;
    },
    then(ok: (r: unknown) => unknown, ko: (e: unknown) => unknown) {
      faite.n++;
      return reponse().then(ok, ko);
    },
  };
  return { q: q as unknown as Requete<unknown>, faite };
}

describe('reachability of the hosted service', () => {
  let sondes: number;
  let sante: boolean;
  beforeEach(() => {
    vi.useFakeTimers();
    sondes = 0;
    sante = false;
    vi.stubGlobal('fetch', async () => {
      sondes++;
      if (!sante) throw new TypeError('Failed to fetch');
      return { ok: true };
    });
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  it.each([
    [{ status: 0, message: 'TypeError: Load failed' }, false, 'Service injoignable'],
    [{ status: 0, message: 'AbortError: signal is aborted without reason' }, false, "Délai dépassé : le serveur n'a pas répondu."],
    [{ status: 503, message: 'Service Unavailable' }, false, 'Service injoignable'],
    [{ status: 504, message: 'Gateway Timeout' }, false, "Délai dépassé : le serveur n'a pas répondu."],
    [{ status: 403, message: 'permission denied' }, true, 'permission denied'],
    // As the queue classifies a sale's failure: a text naming the network, unless a code says refusal.
    [{ status: 400, message: 'fetch failed' }, false, 'Service injoignable'],
    [{ status: 400, code: 'P0001', message: 'timeout du stock' }, true, 'timeout du stock'],
  ])('an error answer %j leaves the service reachable: %s, and reads %j', async (erreur: { status: number; message: string; code?: string }, joignable, message) => {
    noter(true);
    const r = await appeler(requete(async () => ({ data: null, error: { message: erreur.message, code: erreur.code }, status: erreur.status })).q);
    expect(serviceJoignable.value).toBe(joignable);
    expect(r.error?.message).toBe(message);
  });

  it('while away, calls fail at once without the client, and a probe at most every 5 s finds it back', async () => {
    const { q, faite } = requete(async () => ({ data: [1], error: null, status: 200 }));
    noter(false, 'Failed to fetch');
    expect(await appeler(q)).toMatchObject({ data: null, error: { message: 'Failed to fetch', status: 0 } });
    expect([faite.n, sondes]).toEqual([0, 0]);
    await vi.advanceTimersByTimeAsync(INTERVALLE_SONDE_APPEL_MS);
    await appeler(q);
    expect([faite.n, sondes]).toEqual([0, 1]);
    sante = true;
    await vi.advanceTimersByTimeAsync(INTERVALLE_SONDE_APPEL_MS);
    expect(await appeler(q)).toMatchObject({ data: [1], error: null });
    expect(serviceJoignable.value).toBe(true);
  });

  it('a caller retrying faster than the probe, its calls not made, still sees the service come back', async () => {
    const { q, faite } = requete(async () => ({ data: [1], error: null, status: 200 }));
    noter(true);
    await appeler(requete(async () => { throw new TypeError('Failed to fetch'); }).q);
    sante = true;
    // A replay every 200 ms: each call not made, then the replay says "away" again.
    for (let t = 0; t < 2 * INTERVALLE_SONDE_APPEL_MS; t += 200) {
      if ((await appeler(q)).error === null) break;
      noter(false);
      await vi.advanceTimersByTimeAsync(200);
    }
    expect([faite.n, sondes, serviceJoignable.value]).toEqual([1, 1, true]);
  });
});
