// PostgREST's query language, as the client writes it: `select` with embedded resources, column
// filters (`eq`, `is`, `in`, `not.…`, `or=(…)`), `order`, `limit` and `offset`, each optionally
// prefixed by an embedded resource's name. Parsing only; rows are read by lecture.ts.
import { ErreurService } from '../erreurs.ts';
import type { Ligne } from '../base.ts';

export type Element =
  | { genre: 'colonne'; nom: string; alias: string }
  | { genre: 'tout' }
  | { genre: 'ressource'; table: string; alias: string; indice: string | null; interne: boolean; elements: Element[] };

export type Condition = (l: Ligne) => boolean;
export interface Tri { colonne: string; desc: boolean; nullsFirst: boolean }

/** What applies at one level of the tree: the top table (chemin '') or an embedded resource. */
export interface Niveau { conditions: Condition[]; colonnesFiltrees: string[]; tri: Tri[]; limite: number | null; decalage: number }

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
  if (!n) niveaux.set(chemin, n = { conditions: [], colonnesFiltrees: [], tri: [], limite: null, decalage: 0 });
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
      n.conditions.push(logique(nom, valeur));
    } else if (!RESERVES.has(nom)) {
      n.conditions.push(filtre(nom, valeur));
      n.colonnesFiltrees.push(nom);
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
function logique(operateur: string, valeur: string): Condition {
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
  const c: Condition = et ? (l) => membres.every((f) => f(l)) : (l) => membres.some((f) => f(l));
  return nie ? (l) => !c(l) : c;
}

function sansGuillemets(v: string): string {
  return v.length >= 2 && v.startsWith('"') && v.endsWith('"') ? v.slice(1, -1).replace(/\\(.)/g, '$1') : v;
}

/** One `col=op.value` filter. */
export function filtre(colonne: string, expression: string): Condition {
  let reste = expression, nie = false;
  if (reste.startsWith('not.')) { nie = true; reste = reste.slice(4); }
  const point = reste.indexOf('.');
  if (point < 0) throw erreurAnalyse(`filter (${expression})`, `unexpected "${expression}"`);
  const op = reste.slice(0, point);
  const v = reste.slice(point + 1);
  const test = operateur(op, v, expression);
  return nie ? (l) => !test(l[colonne]) : (l) => test(l[colonne]);
}

function operateur(op: string, v: string, expression: string): (x: unknown) => boolean {
  switch (op) {
    case 'eq': return (x) => x != null && egal(x, sansGuillemets(v));
    case 'neq': return (x) => x != null && !egal(x, sansGuillemets(v));
    case 'gt': return (x) => (comparer(x, v) ?? 0) > 0 && x != null;
    case 'gte': return (x) => x != null && (comparer(x, v) ?? -1) >= 0;
    case 'lt': return (x) => x != null && (comparer(x, v) ?? 0) < 0;
    case 'lte': return (x) => x != null && (comparer(x, v) ?? 1) <= 0;
    case 'is': {
      const attendu = v.toLowerCase();
      if (attendu === 'null') return (x) => x == null;
      if (attendu === 'true') return (x) => x === true;
      if (attendu === 'false') return (x) => x === false;
      if (attendu === 'unknown') return (x) => x == null;
      break;
    }
    case 'like':
    case 'ilike': {
      const motif = sansGuillemets(v).split(/[%*]/).map((p) => p.replace(/[.+?^${}()|[\]\\_]/g, (c) => (c === '_' ? '.' : `\\${c}`))).join('.*');
      const re = new RegExp(`^${motif}$`, op === 'ilike' ? 'is' : 's');
      return (x) => x != null && re.test(String(x));
    }
    case 'in': {
      if (!v.startsWith('(') || !v.endsWith(')')) break;
      const valeurs = v === '()' ? [] : decouper(v.slice(1, -1)).map(sansGuillemets);
      return (x) => x != null && valeurs.some((w) => egal(x, w));
    }
  }
  throw erreurAnalyse(`filter (${expression})`, `unexpected "${op}"`);
}

function egal(x: unknown, v: string): boolean {
  if (typeof x === 'number') return v.trim() !== '' && Number(v) === x;
  if (typeof x === 'boolean') return String(x) === v.toLowerCase();
  if (typeof x === 'object') return JSON.stringify(x) === v;
  return String(x) === v;
}

function comparer(x: unknown, v: string): number | null {
  if (x == null) return null;
  if (typeof x === 'number') return x - Number(v);
  const s = typeof x === 'object' ? JSON.stringify(x) : String(x);
  return s < v ? -1 : s > v ? 1 : 0;
}
