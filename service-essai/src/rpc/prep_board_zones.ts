// The preparation board reduced to its zones, for a service without the pass's full board: the
// wizard and the printer window only read the zones from it. The full board takes its place when
// it is registered.
import { dansEspace, espace, type Fonction } from './outils.ts';

export const prep_board_zones: Fonction = {
  parametres: { p_org: 'uuid?', p_zone: 'uuid?', p_limit: 'int4?' },
  executer(ctx, a) {
    const e = espace(ctx, a.p_org);
    const zones = ctx.base
      .filtrer('resto_prep_zones', (z) => dansEspace(e)(z) && z.is_active !== false)
      .sort((x, y) => Number(x.sort_order) - Number(y.sort_order) || String(x.name).localeCompare(String(y.name), 'fr'))
      .map((z) => ({
        id: z.id, name: z.name, code: z.code, sort_order: z.sort_order, is_default: z.is_default, is_active: z.is_active,
        warn_after_minutes: z.warn_after_minutes, late_after_minutes: z.late_after_minutes,
      }));
    return { zones, counts: { hold: 0, sent: 0, in_progress: 0, ready: 0, total: 0 }, tickets: [] };
  },
};
