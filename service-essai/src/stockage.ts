// /storage/v1: the public bucket "avatars". A user writes and removes only under their own id
// ("<user id>/…"); everybody reads through the public address.
import type { IncomingMessage, ServerResponse } from 'node:http';
import { randomUUID } from 'node:crypto';
import type { Base } from './base.ts';
import { envoyer, lireCorps } from './http.ts';

const SEAUX = new Set(['avatars']);

function erreur(res: ServerResponse, entetes: Record<string, string>, statutHttp: number, statut: string, code: string, message: string) {
  envoyer(res, statutHttp, { statusCode: statut, code, error: code, message }, entetes);
}

/** The file part of a multipart body (the client sends it under the empty field name). */
function partieFichier(corps: Buffer, typeContenu: string): { type: string; octets: Buffer } | null {
  const frontiere = /boundary=(?:"([^"]+)"|([^;]+))/i.exec(typeContenu);
  if (!frontiere) return null;
  const separateur = Buffer.from(`--${frontiere[1] ?? frontiere[2]}`);
  let debut = corps.indexOf(separateur);
  while (debut >= 0) {
    const suivant = corps.indexOf(separateur, debut + separateur.length);
    if (suivant < 0) break;
    const partie = corps.subarray(debut + separateur.length + 2, suivant - 2);
    const finEntetes = partie.indexOf('\r\n\r\n');
    if (finEntetes >= 0) {
      const entetes = partie.subarray(0, finEntetes).toString('utf8');
      const nom = /name="([^"]*)"/i.exec(entetes)?.[1];
      if (nom === '' || /filename=/i.test(entetes)) {
        const type = /content-type:\s*([^\r\n]+)/i.exec(entetes)?.[1]?.trim() ?? 'application/octet-stream';
        return { type, octets: partie.subarray(finEntetes + 4) };
      }
    }
    debut = suivant;
  }
  return null;
}

export async function routeStockage(req: IncomingMessage, res: ServerResponse, base: Base, userId: string | null, chemin: string, entetes: Record<string, string>) {
  const publique = /^\/object\/public\/([^/]+)\/(.+)$/.exec(chemin);
  const objet = /^\/object\/([^/]+)(?:\/(.+))?$/.exec(chemin);
  const seau = publique?.[1] ?? objet?.[1] ?? '';
  if (!SEAUX.has(seau)) return erreur(res, entetes, 400, '404', 'Bucket not found', 'Bucket not found');

  if (publique && (req.method === 'GET' || req.method === 'HEAD')) {
    const f = base.fichiers.get(`${seau}/${decodeURIComponent(publique[2])}`);
    if (!f) return erreur(res, entetes, 400, '404', 'not_found', 'Object not found');
    res.writeHead(200, { ...entetes, 'Content-Type': f.type, 'Content-Length': String(f.octets.length), 'Cache-Control': 'max-age=3600', 'Last-Modified': new Date(f.maj).toUTCString() });
    res.end(req.method === 'HEAD' ? undefined : f.octets);
    return;
  }
  if (!objet) return erreur(res, entetes, 400, '404', 'not_found', 'Object not found');
  if (!userId) return erreur(res, entetes, 400, '403', 'Unauthorized', 'new row violates row-level security policy');
  const nom = objet[2] ? decodeURIComponent(objet[2]) : '';
  const aMoi = (n: string) => n.startsWith(`${userId}/`) && !n.split('/').includes('..');

  if ((req.method === 'POST' || req.method === 'PUT') && nom) {
    if (!aMoi(nom)) return erreur(res, entetes, 400, '403', 'Unauthorized', 'new row violates row-level security policy');
    const cle = `${seau}/${nom}`;
    const ecraser = req.method === 'PUT' || String(req.headers['x-upsert'] ?? '') === 'true';
    if (base.fichiers.has(cle) && !ecraser) return erreur(res, entetes, 400, '409', 'Duplicate', 'The resource already exists');
    const corps = await lireCorps(req);
    const typeContenu = String(req.headers['content-type'] ?? 'application/octet-stream');
    const fichier = typeContenu.startsWith('multipart/form-data') ? partieFichier(corps, typeContenu) : { type: typeContenu, octets: corps };
    if (!fichier) return erreur(res, entetes, 400, '400', 'InvalidRequest', 'No file in the request');
    base.fichiers.set(cle, { ...fichier, maj: base.horloge.iso() });
    return envoyer(res, 200, { Id: randomUUID(), Key: cle }, entetes);
  }
  if (req.method === 'GET' && nom) {
    const f = base.fichiers.get(`${seau}/${nom}`);
    if (!f) return erreur(res, entetes, 400, '404', 'not_found', 'Object not found');
    res.writeHead(200, { ...entetes, 'Content-Type': f.type });
    res.end(f.octets);
    return;
  }
  if (req.method === 'DELETE' && !nom) {
    let prefixes: unknown;
    try { prefixes = JSON.parse((await lireCorps(req)).toString('utf8')).prefixes; } catch { prefixes = null; }
    if (!Array.isArray(prefixes)) return erreur(res, entetes, 400, '400', 'InvalidRequest', 'prefixes is required');
    const supprimes = [];
    for (const p of prefixes) {
      const n = String(p);
      const cle = `${seau}/${n}`;
      const f = base.fichiers.get(cle);
      if (!f || !aMoi(n)) continue;
      base.fichiers.delete(cle);
      supprimes.push({ name: n, bucket_id: seau, owner: userId, id: randomUUID(), updated_at: f.maj, created_at: f.maj, last_accessed_at: f.maj, metadata: { mimetype: f.type, size: f.octets.length } });
    }
    return envoyer(res, 200, supprimes, entetes);
  }
  return erreur(res, entetes, 400, '400', 'InvalidRequest', `Unsupported ${req.method} ${chemin}`);
}
