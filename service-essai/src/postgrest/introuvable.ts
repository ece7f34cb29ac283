// /rest/v1/rpc/<name> called with arguments no function takes: PostgREST's answer, with its hint
// at the closest signature (the database's functions, as the adapter read them from pg_proc).
import { ErreurService } from '../erreurs.ts';

/** Lower case, letters, digits, spaces and commas only: how PostgREST's fuzzy search compares names. */
const normal = (t: string) => t.toLowerCase().replace(/[^\p{L}\p{N}\s,]/gu, '');

/** Similarity from 0 to 1: one minus the edit distance over the longer length. */
function ressemblance(a: string, b: string): number {
  const x = normal(a), y = normal(b);
  if (!x || !y) return 0;
  let precedente = Array.from({ length: y.length + 1 }, (_, j) => j);
  for (let i = 1; i <= x.length; i++) {
    const ligne = [i];
    for (let j = 1; j <= y.length; j++) {
      ligne[j] = Math.min(precedente[j] + 1, ligne[j - 1] + 1, precedente[j - 1] + (x[i - 1] === y[j - 1] ? 0 : 1));
    }
    precedente = ligne;
  }
  return 1 - precedente[y.length] / Math.max(x.length, y.length);
}

const liste = (noms: string[]) => `(${[...noms].sort().join(', ')})`;

/** "Perhaps you meant …": the function's own signature when the name exists (loose match), else the
 * closest function name (close match only), else nothing. */
function suggestion(nom: string, noms: string[], signatures: Map<string, string[]>): string | null {
  const f = signatures.get(nom);
  if (f) {
    const signature = liste(f);
    return ressemblance(liste(noms), signature) >= 0.33 ? `Perhaps you meant to call the function public.${nom}${signature}` : null;
  }
  let meilleur: string | null = null, score = 0.75;
  for (const autre of signatures.keys()) {
    const r = ressemblance(nom, autre);
    if (r >= score) { meilleur = autre; score = r; }
  }
  return meilleur && `Perhaps you meant to call the function public.${meilleur}`;
}

/** PostgREST's answer to a call no function matches; `signatures`: each function's parameter names. */
export function introuvable(nom: string, args: Record<string, unknown>, json: boolean, signatures: Map<string, string[]>) {
  const noms = Object.keys(args).sort();
  const sans = ' without parameters';
  return new ErreurService('PGRST202',
    `Could not find the function public.${nom}${noms.length ? `(${noms.join(', ')})` : sans} in the schema cache`, 404,
    `Searched for the function public.${nom}${noms.length ? ` with parameter${noms.length > 1 ? 's' : ''} ${noms.join(', ')}` : sans}`
      + `${json ? ' or with a single unnamed json/jsonb parameter' : ''}, but no matches were found in the schema cache.`,
    suggestion(nom, noms, signatures));
}
