// The station's conversion of a call's arguments, for the stand-ins of the station (the browser's
// and the tests' double): each argument by its key and its type's name in the command map, refused
// with the station's own English text before any body runs. Records whose fields the station
// converts itself (Document, ReglagesImpression) are only required to be present here.
//
// Self-contained on purpose: the double's init script carries this function's text.

/** Throws the station's refusal of `args` for `commande`, whose argument types `types` gives. */
export function verifierArguments(types: Record<string, string>, commande: string, args: unknown): void {
  const decrire = (v: unknown): string => {
    if (v === null) return 'null';
    if (typeof v === 'boolean') return `boolean \`${v}\``;
    if (typeof v === 'number') return Number.isInteger(v) ? `integer \`${v}\`` : `floating point \`${v}\``;
    if (typeof v === 'string') return `string ${JSON.stringify(v)}`;
    if (Array.isArray(v)) return 'a sequence';
    if (typeof v === 'object') return 'a map';
    return 'an unsupported value';
  };
  const invalide = (v: unknown, attendu: string) => `invalid type: ${decrire(v)}, expected ${attendu}`;
  const estObjet = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);
  const conversions: Record<string, (v: unknown) => string | null> = {
    string: (v) => (typeof v === 'string' ? null : invalide(v, 'a string')),
    'string or null': (v) => (typeof v === 'string' || v === null ? null : invalide(v, 'a string or null')),
    u32: (v) => {
      if (typeof v !== 'number' || !Number.isInteger(v)) return invalide(v, 'u32');
      return v >= 0 && v <= 0xffffffff ? null : `invalid value: integer \`${v}\`, expected u32`;
    },
    Portee: (v) => {
      if (!estObjet(v)) return invalide(v, 'struct Portee');
      for (const champ of ['userId', 'espace']) {
        if (!(champ in v)) return `missing field \`${champ}\``;
        if (typeof v[champ] !== 'string') return `invalid type: ${decrire(v[champ])}, expected a string for field \`${champ}\``;
      }
      return null;
    },
  };
  if (!estObjet(args)) throw new Error(`invalid args for command \`${commande}\`: the arguments must be a JSON object`);
  for (const [cle, type] of Object.entries(types)) {
    if (!(cle in args)) throw new Error(`invalid args \`${cle}\` for command \`${commande}\`: command ${commande} missing required key ${cle}`);
    const refus = conversions[type]?.(args[cle]) ?? null;
    if (refus !== null) throw new Error(`invalid args \`${cle}\` for command \`${commande}\`: ${refus}`);
  }
}
