// HTTP helpers shared by the routes: body reading with a size cap, JSON answers, CORS headers as
// the hosted service's gateway sends them to pages of another origin.
import type { IncomingMessage, ServerResponse } from 'node:http';
import { ErreurService } from './erreurs.ts';

const TAILLE_MAX = 8 * 1024 * 1024;

export const ENTETES_PERMIS = [
  'apikey', 'authorization', 'x-client-info', 'content-type', 'accept', 'accept-profile', 'content-profile',
  'prefer', 'range', 'range-unit', 'x-supabase-api-version', 'x-upsert', 'cache-control', 'x-metadata', 'x-retry-count',
].join(', ');
export const ENTETES_EXPOSES = 'Content-Range, Content-Location, Preference-Applied, X-Supabase-Api-Version, Range-Unit';

export function entetesCors(req: IncomingMessage): Record<string, string> {
  const origine = req.headers.origin;
  return {
    'Access-Control-Allow-Origin': origine ?? '*',
    ...(origine ? { Vary: 'Origin' } : {}),
    'Access-Control-Expose-Headers': ENTETES_EXPOSES,
  };
}

export function repondrePreflight(req: IncomingMessage, res: ServerResponse) {
  res.writeHead(204, {
    ...entetesCors(req),
    'Access-Control-Allow-Methods': 'GET, HEAD, POST, PUT, PATCH, DELETE, OPTIONS',
    'Access-Control-Allow-Headers': req.headers['access-control-request-headers'] ?? ENTETES_PERMIS,
    'Access-Control-Max-Age': '86400',
  });
  res.end();
}

const dejaLus = new WeakMap<IncomingMessage, Buffer>();

/** Reads the body now (a slowed answer still acts on a request whose caller gave up, as a real server does). */
export async function prelire(req: IncomingMessage) {
  dejaLus.set(req, await lireCorps(req));
}

export async function lireCorps(req: IncomingMessage): Promise<Buffer> {
  const lu = dejaLus.get(req);
  if (lu) return lu;
  const morceaux: Buffer[] = [];
  let taille = 0;
  for await (const m of req) {
    taille += (m as Buffer).length;
    if (taille > TAILLE_MAX) throw new ErreurService('PGRST413', 'Request body too large', 413);
    morceaux.push(m as Buffer);
  }
  return Buffer.concat(morceaux);
}

export async function lireJson(req: IncomingMessage): Promise<unknown> {
  const corps = (await lireCorps(req)).toString('utf8');
  if (corps.trim() === '') return undefined;
  try {
    return JSON.parse(corps);
  } catch (e) {
    throw new ErreurService('PGRST102', 'Empty or invalid json', 400, (e as Error).message);
  }
}

export function envoyer(res: ServerResponse, statut: number, corps: unknown, entetes: Record<string, string> = {}, sansCorps = false) {
  if (corps === undefined) {
    res.writeHead(statut, entetes);
    res.end();
    return;
  }
  const texte = JSON.stringify(corps);
  res.writeHead(statut, { 'Content-Type': 'application/json; charset=utf-8', ...entetes });
  res.end(sansCorps ? undefined : texte);
}
