// PostgREST's query language, as the client writes it: `select` with embedded resources, column
// filters (`eq`, `is`, `in`, `not.…`, `or=(…)`), `order`, `limit` and `offset`, each optionally
// prefixed by an embedded resource's name. Parsing only; rows are read by lecture.ts.
import { ErreurService } from '../erreurs.ts';
import type { Ligne } from '../base.ts';
import { comparer, NOM_TYPE, valeurFiltre, type Table, type TypeColonne } from '../schema.ts';

export type Element =
  | { genre: 'colonne'; nom: string; alias: string }
  | { genre: 'tout' }
  | { genre: 'ressource'; table: string; alias: string; indice: string | null; interne: boolean; elements: Element[] };

export type Condition = (l: Ligne) => boolean;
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

function sansGuillemets(v: string): string {
  return v.length >= 2 && v.startsWith('"') && v.endsWith('"') ? v.slice(1, -1).replace(/\\(.)/g, '$1') : v;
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

/** Columns a filter names (all must exist). */
export function colonnesDe(f: Filtre): string[] {
  return f.genre === 'colonne' ? [f.colonne] : f.membres.flatMap(colonnesDe);
}

/** The test of a filter on rows of `t`: values are converted to the column's type first, so a value
 * the type refuses fails the whole request, and instants, numbers and uuids compare as such. */
export function compiler(t: Table, f: Filtre): Condition {
  if (f.genre === 'logique') {
    const membres = f.membres.map((m) => compiler(t, m));
    const c: Condition = f.et ? (l) => membres.every((m) => m(l)) : (l) => membres.some((m) => m(l));
    return f.nie ? (l) => !c(l) : c;
  }
  const colonne = t.colonnes.get(f.colonne);
  if (!colonne) throw new ErreurService('42703', `column ${t.nom}.${f.colonne} does not exist`, 400);
  const test = operateur(colonne.type, f.op, f.valeur);
  const nom = f.colonne;
  return f.nie ? (l) => !test(l[nom]) : (l) => test(l[nom]);
}

function operateur(type: TypeColonne, op: string, v: string): (x: unknown) => boolean {
  const valeur = () => valeurFiltre(type, sansGuillemets(v));
  const ordre = (garder: (c: number) => boolean) => {
    const w = valeur();
    return (x: unknown) => x != null && garder(comparer(type, x, w));
  };
  switch (op) {
    case 'eq': return ordre((c) => c === 0);
    case 'neq': return ordre((c) => c !== 0);
    case 'gt': return ordre((c) => c > 0);
    case 'gte': return ordre((c) => c >= 0);
    case 'lt': return ordre((c) => c < 0);
    case 'lte': return ordre((c) => c <= 0);
    case 'is': {
      const attendu = v.toLowerCase();
      if (attendu === 'null' || attendu === 'unknown') return (x) => x == null;
      if (type !== 'bool') throw new ErreurService('42804', `argument of IS ${attendu.toUpperCase()} must be type boolean, not type ${NOM_TYPE[type]}`, 400);
      return attendu === 'true' ? (x) => x === true : (x) => x === false;
    }
    case 'like':
    case 'ilike': {
      if (type !== 'text') {
        throw new ErreurService('42883', `operator does not exist: ${NOM_TYPE[type]} ${op === 'like' ? '~~' : '~~*'} unknown`, 404, null,
          'No operator matches the given name and argument types. You might need to add explicit type casts.');
      }
      const motif = sansGuillemets(v).split(/[%*]/).map((p) => p.replace(/[.+?^${}()|[\]\\_]/g, (c) => (c === '_' ? '.' : `\\${c}`))).join('.*');
      const re = new RegExp(`^${motif}$`, op === 'ilike' ? 'is' : 's');
      return (x) => x != null && re.test(String(x));
    }
    default: {
      const valeurs = v === '()' ? [] : decouper(v.slice(1, -1)).map((w) => valeurFiltre(type, sansGuillemets(w)));
      return (x) => x != null && valeurs.some((w) => comparer(type, x, w) === 0);
    }
  }
}
