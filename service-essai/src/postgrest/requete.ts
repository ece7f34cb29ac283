// PostgREST's query language, as the client writes it: `select` with embedded resources, column
// filters (`eq`, `is`, `in`, `not.…`, `or=(…)`), `order`, `limit` and `offset`, each optionally
// prefixed by an embedded resource's name. Parsing only; postgres/adaptateur.ts makes SQL of it.
import { ErreurService } from '../erreurs.ts';

export type Element =
  | { genre: 'colonne'; nom: string; alias: string }
  | { genre: 'tout' }
  | { genre: 'ressource'; table: string; alias: string; indice: string | null; interne: boolean; elements: Element[] };

export type Filtre =
  | { genre: 'colonne'; colonne: string; op: string; valeur: string; nie: boolean }
  | { genre: 'logique'; et: boolean; nie: boolean; membres: Filtre[] };
export interface Tri { colonne: string; desc: boolean; nullsFirst: boolean }

/** What applies at one level of the tree: the top table (chemin '') or an embedded resource. */
export interface Niveau { filtres: Filtre[]; tri: Tri[]; limite: number | null; decalage: number }

export interface Requete { elements: Element[]; niveaux: Map<string, Niveau> }

const RESERVES = new Set(['select', 'order', 'limit', 'offset', 'on_conflict', 'columns', 'apikey']);

const erreurAnalyse = (quoi: string, details: string) =>
  new ErreurService('PGRST100', `"failed to parse ${quoi}"`, 400, details);

/** Splits at commas outside parentheses and double quotes. */
export function decouper(texte: string): string[] {
  const parts: string[] = [];
  let profondeur = 0, guillemets = false, courant = '';
  for (const c of texte) {
    if (c === '"') guillemets = !guillemets;
    else if (!guillemets && c === '(') profondeur++;
    else if (!guillemets && c === ')') profondeur--;
    if (c === ',' && profondeur === 0 && !guillemets) { parts.push(courant); courant = ''; }
    else courant += c;
  }
  if (courant !== '' || parts.length) parts.push(courant);
  return parts;
}

export function analyserSelection(texte: string): Element[] {
  if (!texte || texte === '*') return [{ genre: 'tout' }];
  return decouper(texte.replace(/\s+(?=(?:[^"]*"[^"]*")*[^"]*$)/g, '')).map(analyserElement);
}

function analyserElement(brut: string): Element {
  if (brut === '*') return { genre: 'tout' };
  const m = /^(?:([\w-]+):)?([\w-]+)((?:![\w-]+)*)(?:\((.*)\))?(?:::\w+)?$/s.exec(brut);
  if (!m) throw erreurAnalyse(`select (${brut})`, `unexpected "${brut}"`);
  const [, alias, nom, indices, dedans] = m;
  if (dedans === undefined) return { genre: 'colonne', nom, alias: alias ?? nom };
  const marques = indices.split('!').filter(Boolean);
  return {
    genre: 'ressource', table: nom, alias: alias ?? nom,
    interne: marques.includes('inner'),
    indice: marques.find((x) => x !== 'inner' && x !== 'left') ?? null,
    elements: analyserSelection(dedans),
  };
}

function niveau(niveaux: Map<string, Niveau>, chemin: string): Niveau {
  let n = niveaux.get(chemin);
  if (!n) niveaux.set(chemin, n = { filtres: [], tri: [], limite: null, decalage: 0 });
  return n;
}

export function analyserRequete(params: URLSearchParams): Requete {
  const niveaux = new Map<string, Niveau>();
  niveau(niveaux, '');
  for (const [cle, valeur] of params) {
    const point = cle.lastIndexOf('.');
    const chemin = point < 0 ? '' : cle.slice(0, point);
    const nom = point < 0 ? cle : cle.slice(point + 1);
    if (chemin === '' && (nom === 'select' || nom === 'on_conflict' || nom === 'columns')) continue;
    const n = niveau(niveaux, chemin);
    if (nom === 'order') n.tri.push(...valeur.split(',').map(analyserTri));
    else if (nom === 'limit') n.limite = entier(valeur, 'limit');
    else if (nom === 'offset') n.decalage = entier(valeur, 'offset');
    else if (nom === 'or' || nom === 'and' || nom === 'not.or' || nom === 'not.and') {
      n.filtres.push(logique(nom, valeur));
    } else if (!RESERVES.has(nom)) {
      n.filtres.push(filtre(nom, valeur));
    }
  }
  return { elements: analyserSelection(params.get('select') ?? '*'), niveaux };
}

function entier(v: string, quoi: string): number {
  if (!/^\d+$/.test(v)) throw erreurAnalyse(quoi, `unexpected "${v}"`);
  return Number(v);
}

function analyserTri(t: string): Tri {
  const [colonne, ...mods] = t.split('.');
  const desc = mods.includes('desc');
  return { colonne, desc, nullsFirst: mods.includes('nullsfirst') || (desc && !mods.includes('nullslast')) };
}

/** `or=(a.eq.1,and(b.gt.2,c.is.null))` and the like. */
function logique(operateur: string, valeur: string): Filtre {
  const nie = operateur.startsWith('not.');
  const et = operateur.endsWith('and');
  if (!valeur.startsWith('(') || !valeur.endsWith(')')) throw erreurAnalyse(`logic tree (${valeur})`, 'expected "("');
  const membres = decouper(valeur.slice(1, -1)).map((m) => {
    const imbrique = /^(not\.)?(and|or)(\(.*\))$/s.exec(m);
    if (imbrique) return logique(`${imbrique[1] ?? ''}${imbrique[2]}`, imbrique[3]);
    const point = m.indexOf('.');
    if (point < 0) throw erreurAnalyse(`logic tree (${valeur})`, `unexpected "${m}"`);
    return filtre(m.slice(0, point), m.slice(point + 1));
  });
  return { genre: 'logique', et, nie, membres };
}

const OPERATEURS = new Set(['eq', 'neq', 'gt', 'gte', 'lt', 'lte', 'is', 'like', 'ilike', 'in']);

/** One `col=op.value` filter, parsed; its value is typed later against the column. */
export function filtre(colonne: string, expression: string): Filtre {
  let reste = expression, nie = false;
  if (reste.startsWith('not.')) { nie = true; reste = reste.slice(4); }
  const point = reste.indexOf('.');
  if (point < 0) throw erreurAnalyse(`filter (${expression})`, `unexpected "${expression}"`);
  const op = reste.slice(0, point);
  const v = reste.slice(point + 1);
  if (!OPERATEURS.has(op)) throw erreurAnalyse(`filter (${expression})`, `unexpected "${op}"`);
  if (op === 'is' && !['null', 'true', 'false', 'unknown'].includes(v.toLowerCase())) throw erreurAnalyse(`filter (${expression})`, `unexpected "${v}"`);
  if (op === 'in' && (!v.startsWith('(') || !v.endsWith(')'))) throw erreurAnalyse(`filter (${expression})`, `unexpected "${v}"`);
  return { genre: 'colonne', colonne, op, valeur: v, nie };
}
