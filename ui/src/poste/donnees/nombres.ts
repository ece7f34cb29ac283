// Numbers as the hosted service sends them: JSON numbers or decimal text. The catalogue reads
// them strictly (anything else is malformed); the other reads fall back to a default.

const DECIMAL = /^[+-]?(\d+(\.\d*)?|\.\d+)$/;

/** A JSON number or plain decimal text; undefined for anything else. */
export function nombreStrict(v: unknown): number | undefined {
  if (typeof v === 'number') return Number.isFinite(v) ? v : undefined;
  if (typeof v === 'string' && DECIMAL.test(v.trim())) return Number(v.trim());
  return undefined;
}

/** The ordinary number conversion; a non-finite result gives the default. */
export function nombreSouple(v: unknown, defaut = 0): number {
  if (v === null || v === undefined || (typeof v === 'string' && v.trim() === '')) return defaut;
  const n = typeof v === 'number' ? v : Number(v);
  return Number.isFinite(n) ? n : defaut;
}

export const texteOuNull = (v: unknown): string | null => (typeof v === 'string' && v.trim() !== '' ? v : null);

export const objet = (x: unknown): Record<string, unknown> =>
  typeof x === 'object' && x !== null && !Array.isArray(x) ? (x as Record<string, unknown>) : {};
