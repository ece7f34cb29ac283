// /rest/v1/<table>: reads (GET, HEAD), insert and upsert (POST), update (PATCH) and delete, with
// PostgREST's headers: Prefer (count, return, resolution), Range, Content-Range, single object.
import type { IncomingMessage, ServerResponse } from 'node:http';
import type { Base, Ligne } from '../base.ts';
import { ErreurService } from '../erreurs.ts';
import { envoyer, lireJson } from '../http.ts';
import { modifiable, type Appelant } from '../portee.ts';
import { valeursConverties, type Table } from '../schema.ts';
import { former, plage, selectionner, verifierColonnes } from './lecture.ts';
import { analyserRequete, type Requete } from './requete.ts';

export interface Preferences { compte: boolean; representation: boolean; fusion: boolean; ignorer: boolean }

export function preferences(req: IncomingMessage): Preferences {
  const p = new Set(String(req.headers.prefer ?? '').split(',').map((x) => x.trim()));
  return {
    compte: p.has('count=exact') || p.has('count=planned') || p.has('count=estimated'),
    representation: p.has('return=representation'),
    fusion: p.has('resolution=merge-duplicates'),
    ignorer: p.has('resolution=ignore-duplicates'),
  };
}

export const veutObjet = (req: IncomingMessage) =>
  String(req.headers.accept ?? '').includes('application/vnd.pgrst.object+json');

export function unSeul(lignes: unknown[]): unknown {
  if (lignes.length !== 1) {
    throw new ErreurService('PGRST116', 'Cannot coerce the result to a single JSON object', 406,
      `The result contains ${lignes.length} rows`);
  }
  return lignes[0];
}

/** `Range: 0-999` (the header form); the query's own limit/offset win when both are given. */
function plageEntete(req: IncomingMessage): { debut: number; fin: number | null } | null {
  const m = /^(\d+)-(\d*)$/.exec(String(req.headers.range ?? '').trim());
  return m ? { debut: Number(m[1]), fin: m[2] === '' ? null : Number(m[2]) } : null;
}

export async function routeTable(req: IncomingMessage, res: ServerResponse, base: Base, qui: Appelant, nomTable: string, params: URLSearchParams) {
  const t = base.table(nomTable);
  const requete = analyserRequete(params);
  const prefs = preferences(req);
  switch (req.method) {
    case 'GET':
    case 'HEAD':
      return lire(req, res, base, qui, t, requete, prefs);
    case 'POST':
      return inserer(req, res, base, qui, t, requete, prefs, params);
    case 'PATCH':
      return modifier(req, res, base, qui, t, requete, prefs);
    case 'DELETE':
      return supprimer(req, res, base, qui, t, requete, prefs);
    default:
      throw new ErreurService('PGRST117', `Unsupported HTTP method: ${req.method}`, 405);
  }
}

function lire(req: IncomingMessage, res: ServerResponse, base: Base, qui: Appelant, t: Table, requete: Requete, prefs: Preferences) {
  const haut = requete.niveaux.get('')!;
  const toutes = selectionner(base, qui, t, haut);
  let decalage = haut.decalage, limite = haut.limite;
  const entete = plageEntete(req);
  if (entete && haut.limite === null && haut.decalage === 0) {
    decalage = entete.debut;
    limite = entete.fin === null ? null : Math.max(0, entete.fin - entete.debut + 1);
  }
  const total = toutes.length;
  if (prefs.compte && decalage > 0 && decalage > total) {
    throw new ErreurService('PGRST103', 'Requested range not satisfiable', 416,
      `An offset of ${decalage} was requested, but there are only ${total} rows.`);
  }
  const lignes = former(base, qui, t, plage(toutes, decalage, limite), requete.elements, requete);
  const compte = prefs.compte ? String(total) : '*';
  const contentRange = lignes.length ? `${decalage}-${decalage + lignes.length - 1}/${compte}` : `*/${compte}`;
  const partiel = prefs.compte && lignes.length < total && (decalage > 0 || limite !== null);
  const entetes: Record<string, string> = { 'Content-Range': contentRange };
  if (prefs.compte) entetes['Preference-Applied'] = 'count=exact';
  const corps = veutObjet(req) ? unSeul(lignes) : lignes;
  if (veutObjet(req)) entetes['Content-Type'] = 'application/vnd.pgrst.object+json; charset=utf-8';
  envoyer(res, partiel ? 206 : 200, corps, entetes, req.method === 'HEAD');
}

function refusPolitique(t: Table) {
  return new ErreurService('42501', `new row violates row-level security policy for table "${t.nom}"`, 403);
}

function repondreEcriture(req: IncomingMessage, res: ServerResponse, base: Base, qui: Appelant, t: Table, requete: Requete, prefs: Preferences, lignes: Ligne[], statut: number) {
  if (!prefs.representation) {
    if (veutObjet(req)) unSeul(lignes);
    envoyer(res, statut === 200 ? 204 : statut, undefined, { 'Content-Range': `*/*` });
    return;
  }
  const formees = former(base, qui, t, lignes, requete.elements, requete);
  const entetes: Record<string, string> = { 'Content-Range': formees.length ? `0-${formees.length - 1}/*` : '*/*' };
  envoyer(res, statut, veutObjet(req) ? unSeul(formees) : formees, entetes);
}

function objetsDuCorps(corps: unknown): Ligne[] {
  const liste = Array.isArray(corps) ? corps : [corps];
  if (corps === undefined || liste.some((x) => typeof x !== 'object' || x === null || Array.isArray(x))) {
    throw new ErreurService('PGRST102', 'Empty or invalid json', 400);
  }
  return liste as Ligne[];
}

function verifierCles(t: Table, objets: Ligne[]) {
  for (const o of objets) for (const c of Object.keys(o)) {
    if (!t.colonnes.has(c)) throw new ErreurService('PGRST204', `Could not find the '${c}' column of '${t.nom}' in the schema cache`, 400);
  }
}

async function inserer(req: IncomingMessage, res: ServerResponse, base: Base, qui: Appelant, t: Table, requete: Requete, prefs: Preferences, params: URLSearchParams) {
  const objets = objetsDuCorps(await lireJson(req));
  verifierCles(t, objets);
  const colonnesConflit = params.get('on_conflict')?.split(',').map((c) => c.trim()) ?? t.cle;
  verifierColonnes(t, colonnesConflit);
  let insere = false;
  const ecrites = base.transaction(() => {
    const sortie: Ligne[] = [];
    for (const o of objets) {
      const valeurs = valeursConverties(t, o);
      if (t.utilisateurParDefaut && valeurs.user_id === undefined) valeurs.user_id = qui.userId;
      const existante = (prefs.fusion || prefs.ignorer)
        && colonnesConflit.every((c) => valeurs[c] !== undefined)
        ? base.trouver(t.nom, (l) => colonnesConflit.every((c) => l[c] === valeurs[c]))
        : undefined;
      if (existante) {
        if (!modifiable(base, t, existante, qui)) throw refusPolitique(t);
        if (prefs.ignorer) continue;
        const ligne = base.modifier(t.nom, existante, valeurs);
        if (!modifiable(base, t, ligne, qui)) throw refusPolitique(t);
        sortie.push(ligne);
      } else {
        const ligne = base.inserer(t.nom, valeurs);
        if (!modifiable(base, t, ligne, qui)) throw refusPolitique(t);
        insere = true;
        sortie.push(ligne);
      }
    }
    return sortie;
  });
  repondreEcriture(req, res, base, qui, t, requete, prefs, ecrites, insere || !(prefs.fusion || prefs.ignorer) ? 201 : 200);
}

/** The service's API role runs with safe updates: an UPDATE or DELETE without any filter is refused. */
function exigerFiltre(requete: Requete, ordre: 'UPDATE' | 'DELETE') {
  if (!requete.niveaux.get('')!.filtres.length) throw new ErreurService('21000', `${ordre} requires a WHERE clause`, 400);
}

async function modifier(req: IncomingMessage, res: ServerResponse, base: Base, qui: Appelant, t: Table, requete: Requete, prefs: Preferences) {
  const [corps] = objetsDuCorps(await lireJson(req));
  verifierCles(t, [corps]);
  exigerFiltre(requete, 'UPDATE');
  const changements = valeursConverties(t, corps);
  const cibles = selectionner(base, qui, t, requete.niveaux.get('')).filter((l) => modifiable(base, t, l, qui));
  const ecrites = base.transaction(() => cibles.map((l) => {
    const ligne = base.modifier(t.nom, l, changements);
    if (!modifiable(base, t, ligne, qui)) throw refusPolitique(t);
    return ligne;
  }));
  repondreEcriture(req, res, base, qui, t, requete, prefs, ecrites, 200);
}

async function supprimer(req: IncomingMessage, res: ServerResponse, base: Base, qui: Appelant, t: Table, requete: Requete, prefs: Preferences) {
  await lireJson(req);
  exigerFiltre(requete, 'DELETE');
  const cibles = selectionner(base, qui, t, requete.niveaux.get('')).filter((l) => modifiable(base, t, l, qui));
  const copies = cibles.map((l) => ({ ...l }));
  base.transaction(() => cibles.forEach((l) => base.supprimer(t.nom, l)));
  repondreEcriture(req, res, base, qui, t, requete, prefs, copies, 200);
}
