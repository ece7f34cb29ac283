import { describe, expect, it } from 'vitest';
import { serviceJoignable } from '../racine/reseau';
import { lirePagine } from './stock';

function table(n: number, panne: number | null = null) {
  const plages: Array<[number, number]> = [];
  const requete = () => ({
    range(debut: number, fin: number) {
      plages.push([debut, fin]);
      const reponse =
        panne !== null && debut >= panne
          ? { data: null, error: { message: 'permission denied for table stocks' }, status: 403 }
          : { data: Array.from({ length: Math.max(0, Math.min(n, fin + 1) - debut) }, (_, i) => ({ id: debut + i })), error: null, status: 200 };
      return { then: (ok: (r: unknown) => unknown) => Promise.resolve(reponse).then(ok) };
    },
  });
  return { requete, plages };
}

describe('paged reads', () => {
  it.each<[number, Array<[number, number]>]>([
    [2000, [[0, 999], [1000, 1999], [2000, 2999]]],
    [1999, [[0, 999], [1000, 1999]]],
    [0, [[0, 999]]],
  ])('%d rows are read in ranges of 1 000 until a short one', async (n, attendues) => {
    serviceJoignable.value = true;
    const t = table(n);
    expect(await lirePagine(t.requete as never)).toHaveLength(n);
    expect(t.plages).toEqual(attendues);
  });

  it('an error in any range aborts the whole read with its message', async () => {
    serviceJoignable.value = true;
    await expect(lirePagine(table(2500, 1000).requete as never)).rejects.toThrow('permission denied for table stocks');
  });
});
