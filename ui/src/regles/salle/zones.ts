// Preparation zones as the board (`prep_board`) gives them: the kitchen, the bar, the grill…

export interface ZonePreparation {
  id: string;
  name: string;
  code: string;
  sortOrder: number;
  isDefault: boolean;
  isActive: boolean;
  warnAfterMinutes: number;
  lateAfterMinutes: number;
}

const objet = (x: unknown): x is Record<string, unknown> => typeof x === 'object' && x !== null && !Array.isArray(x);
const nombre = (x: unknown, defaut: number) => (typeof x === 'number' && Number.isFinite(x) ? x : defaut);

/** The zones of a board answer, active ones only, in their sort order then by name. */
export function zonesDuTableau(tableau: unknown): ZonePreparation[] {
  const liste = objet(tableau) && Array.isArray(tableau.zones) ? tableau.zones : [];
  return liste
    .flatMap((z): ZonePreparation[] =>
      objet(z) && typeof z.id === 'string' && z.id !== '' && typeof z.name === 'string'
        ? [
            {
              id: z.id,
              name: z.name,
              code: typeof z.code === 'string' ? z.code : '',
              sortOrder: nombre(z.sort_order, 0),
              isDefault: z.is_default === true,
              isActive: z.is_active !== false,
              warnAfterMinutes: nombre(z.warn_after_minutes, 10),
              lateAfterMinutes: nombre(z.late_after_minutes, 20),
            },
          ]
        : [],
    )
    .filter((z) => z.isActive)
    .sort((a, b) => a.sortOrder - b.sortOrder || a.name.localeCompare(b.name, 'fr'));
}
