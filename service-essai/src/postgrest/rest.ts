// PostgREST's request headers and answer shapes the REST and RPC routes share: Prefer (count,
// return, resolution) and the single object (Accept: application/vnd.pgrst.object+json).
import type { IncomingMessage } from 'node:http';
import { ErreurService } from '../erreurs.ts';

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
