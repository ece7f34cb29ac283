// Reading rows as PostgREST does: scoping, filters, order, range, then the selected columns with
// embedded resources followed along the foreign keys (to-one gives an object or null, to-many an array).
import type { Base, Ligne } from '../base.ts';
import { ErreurService } from '../erreurs.ts';
import { visible, type Appelant } from '../portee.ts';
import { comparer, RELATIONS, type Table } from '../schema.ts';
import { compiler, type Condition, type Element, type Niveau, type Requete, type Tri } from './requete.ts';

export function colonneInconnue(t: Table, colonne: string) {
  return new ErreurService('42703', `column ${t.nom}.${colonne} does not exist`, 400);
}

export function verifierColonnes(t: Table, colonnes: Iterable<string>) {
  for (const c of colonnes) if (!t.colonnes.has(c)) throw colonneInconnue(t, c);
}

function trier(t: Table, lignes: Ligne[], tri: Tri[]): Ligne[] {
  if (!tri.length) return lignes;
  return [...lignes].sort((a, b) => {
    for (const { colonne, desc, nullsFirst } of tri) {
      const x = a[colonne], y = b[colonne];
      if (x == null || y == null) {
        if (x == null && y == null) continue;
        return (x == null) === nullsFirst ? -1 : 1;
      }
      const c = comparer(t.colonnes.get(colonne)!.type, x, y);
      if (c !== 0) return desc ? -c : c;
    }
    return 0;
  });
}

/** A level's filters, typed against its table once per request (an embedded level is read once per parent row). */
const compilees = new WeakMap<Niveau, Condition[]>();
function conditions(t: Table, n: Niveau): Condition[] {
  let c = compilees.get(n);
  if (!c) compilees.set(n, c = n.filtres.map((f) => compiler(t, f)));
  return c;
}

/** Rows of `t` the caller sees that pass the level's filters, ordered; before the range. */
export function selectionner(base: Base, qui: Appelant, t: Table, n: Niveau | undefined, depart?: Ligne[]): Ligne[] {
  if (!n) return (depart ?? base.lignes(t.nom)).filter((l) => visible(base, t, l, qui));
  verifierColonnes(t, n.tri.map((x) => x.colonne));
  const tests = conditions(t, n);
  const lignes = (depart ?? base.lignes(t.nom)).filter((l) => visible(base, t, l, qui) && tests.every((c) => c(l)));
  return trier(t, lignes, n.tri);
}

export function plage(lignes: Ligne[], decalage: number, limite: number | null): Ligne[] {
  return lignes.slice(decalage, limite === null ? undefined : decalage + limite);
}

type Lien = { genre: 'un'; colonne: string } | { genre: 'plusieurs'; colonne: string };

function lien(source: Table, cible: string, indice: string | null): Lien {
  const versUn = RELATIONS.filter((r) => r.table === source.nom && r.cible === cible && (!indice || r.colonne === indice));
  if (versUn.length === 1) return { genre: 'un', colonne: versUn[0].colonne };
  const versPlusieurs = RELATIONS.filter((r) => r.table === cible && r.cible === source.nom && (!indice || r.colonne === indice));
  if (!versUn.length && versPlusieurs.length === 1) return { genre: 'plusieurs', colonne: versPlusieurs[0].colonne };
  throw new ErreurService('PGRST200',
    `Could not find a relationship between '${source.nom}' and '${cible}' in the schema cache`, 400,
    `Searched for a foreign key relationship between '${source.nom}' and '${cible}' in the schema 'public', but no matches were found.`);
}

/** Shapes rows to the selected elements; `chemin` names the embedded level for its own filters. */
export function former(base: Base, qui: Appelant, t: Table, lignes: Ligne[], elements: Element[], requete: Requete, chemin = ''): Ligne[] {
  const resultat: Ligne[] = [];
  for (const ligne of lignes) {
    const sortie: Ligne = {};
    let garder = true;
    for (const e of elements) {
      if (e.genre === 'tout') Object.assign(sortie, structuredClone(ligne));
      else if (e.genre === 'colonne') {
        if (!t.colonnes.has(e.nom)) throw colonneInconnue(t, e.nom);
        sortie[e.alias] = structuredClone(ligne[e.nom]);
      } else {
        const cible = base.table(e.table);
        const l = lien(t, cible.nom, e.indice);
        const sousChemin = chemin ? `${chemin}.${e.alias}` : e.alias;
        const n = requete.niveaux.get(sousChemin) ?? requete.niveaux.get(chemin ? `${chemin}.${e.table}` : e.table);
        if (l.genre === 'un') {
          const valeur = ligne[l.colonne];
          const trouvees = valeur == null ? [] : selectionner(base, qui, cible, n, base.filtrer(cible.nom, (x) => x.id === valeur));
          const [objet] = former(base, qui, cible, trouvees, e.elements, requete, sousChemin);
          sortie[e.alias] = objet ?? null;
          if (e.interne && !objet) garder = false;
        } else {
          const enfants = selectionner(base, qui, cible, n, base.filtrer(cible.nom, (x) => x[l.colonne] === ligne.id));
          const ranges = plage(enfants, n?.decalage ?? 0, n?.limite ?? null);
          sortie[e.alias] = former(base, qui, cible, ranges, e.elements, requete, sousChemin);
          if (e.interne && !ranges.length) garder = false;
        }
      }
    }
    if (garder) resultat.push(sortie);
  }
  return resultat;
}
