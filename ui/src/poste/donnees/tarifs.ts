// The active price lists (`menu_price_lists`); a failed read gives none.

import { hote } from '../hote/client';
import type { Espace } from '../racine/espace';
import type { ListeTarif } from '../../regles/vente/catalogue';
import { appeler } from './joignable';
import { limiterA } from './portee';
import { nombreSouple, objet } from './nombres';

const HEURE = /^\s*\d{1,2}:\d{2}/;

const heure = (v: unknown): string | null => (typeof v === 'string' && HEURE.test(v) ? v : null);

export function normaliserTarifs(lignes: unknown): ListeTarif[] {
  if (!Array.isArray(lignes)) return [];
  const listes: ListeTarif[] = [];
  for (const x of lignes) {
    const l = objet(x);
    if (typeof l.id !== 'string' || typeof l.code !== 'string' || typeof l.name !== 'string') continue;
    const jours = (Array.isArray(l.active_weekdays) ? l.active_weekdays : [])
      .map((j) => nombreSouple(j, 0))
      .filter((j) => Number.isInteger(j) && j >= 1 && j <= 7);
    listes.push({
      id: l.id,
      code: l.code,
      name: l.name,
      percentDelta: nombreSouple(l.percent_delta, 0),
      activeWeekdays: jours,
      activeFrom: heure(l.active_from),
      activeTo: heure(l.active_to),
      isDefault: l.is_default === true,
      isActive: l.is_active !== false,
    });
  }
  return listes;
}

export async function lireTarifs(espace: Espace): Promise<ListeTarif[]> {
  const { data, error } = await appeler(
    limiterA(
      hote()
        .from('menu_price_lists')
        .select('id, code, name, percent_delta, active_weekdays, active_from, active_to, is_default, is_active'),
      espace,
    )
      .eq('is_active', true)
      .order('sort_order')
      .order('name'),
  );
  return error ? [] : normaliserTarifs(data);
}
