// /storage/v1: the storage protocol over a store of objects. Who may write or remove what is the
// store's to decide (the buckets' policies in the database: postgres/stockage.ts).
import type { IncomingMessage, ServerResponse } from 'node:http';
import { randomUUID } from 'node:crypto';
import { envoyer, lireCorps } from './http.ts';

export interface ObjetStocke { type: string; octets: Buffer; maj: string }
export interface ObjetRetire { name: string; owner: string | null; id: string; maj: string; type: string; taille: number }

/** Where objects live. `userId` null: an anonymous caller (the public address). */
export interface Objets {
  seauExiste(seau: string): Promise<boolean>;
  lire(userId: string | null, seau: string, nom: string): Promise<ObjetStocke | null>;
  /** 'refuse' when the caller may not write there, 'existe' when the name is taken and not to be replaced. */
  ecrire(userId: string, seau: string, nom: string, objet: { type: string; octets: Buffer }, ecraser: boolean): Promise<'ecrit' | 'existe' | 'refuse'>;
  retirer(userId: string, seau: string, noms: string[]): Promise<ObjetRetire[]>;
}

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

export async function routeStockage(req: IncomingMessage, res: ServerResponse, objets: Objets, userId: string | null, chemin: string, entetes: Record<string, string>) {
  const publique = /^\/object\/public\/([^/]+)\/(.+)$/.exec(chemin);
  const objet = /^\/object\/([^/]+)(?:\/(.+))?$/.exec(chemin);
  const seau = publique?.[1] ?? objet?.[1] ?? '';
  if (!(await objets.seauExiste(seau))) return erreur(res, entetes, 400, '404', 'Bucket not found', 'Bucket not found');

  if (publique && (req.method === 'GET' || req.method === 'HEAD')) {
    const f = await objets.lire(null, seau, decodeURIComponent(publique[2]));
    if (!f) return erreur(res, entetes, 400, '404', 'not_found', 'Object not found');
    res.writeHead(200, { ...entetes, 'Content-Type': f.type, 'Content-Length': String(f.octets.length), 'Cache-Control': 'max-age=3600', 'Last-Modified': new Date(f.maj).toUTCString() });
    res.end(req.method === 'HEAD' ? undefined : f.octets);
    return;
  }
  if (!objet) return erreur(res, entetes, 400, '404', 'not_found', 'Object not found');
  if (!userId) return erreur(res, entetes, 400, '403', 'Unauthorized', 'new row violates row-level security policy');
  const nom = objet[2] ? decodeURIComponent(objet[2]) : '';

  if ((req.method === 'POST' || req.method === 'PUT') && nom) {
    const ecraser = req.method === 'PUT' || String(req.headers['x-upsert'] ?? '') === 'true';
    const corps = await lireCorps(req);
    const typeContenu = String(req.headers['content-type'] ?? 'application/octet-stream');
    const fichier = typeContenu.startsWith('multipart/form-data') ? partieFichier(corps, typeContenu) : { type: typeContenu, octets: corps };
    if (!fichier) return erreur(res, entetes, 400, '400', 'InvalidRequest', 'No file in the request');
    const r = await objets.ecrire(userId, seau, nom, fichier, ecraser);
    if (r === 'refuse') return erreur(res, entetes, 400, '403', 'Unauthorized', 'new row violates row-level security policy');
    if (r === 'existe') return erreur(res, entetes, 400, '409', 'Duplicate', 'The resource already exists');
    return envoyer(res, 200, { Id: randomUUID(), Key: `${seau}/${nom}` }, entetes);
  }
  if (req.method === 'GET' && nom) {
    const f = await objets.lire(userId, seau, nom);
    if (!f) return erreur(res, entetes, 400, '404', 'not_found', 'Object not found');
    res.writeHead(200, { ...entetes, 'Content-Type': f.type });
    res.end(f.octets);
    return;
  }
  if (req.method === 'DELETE' && !nom) {
    let prefixes: unknown;
    try { prefixes = JSON.parse((await lireCorps(req)).toString('utf8')).prefixes; } catch { prefixes = null; }
    if (!Array.isArray(prefixes)) return erreur(res, entetes, 400, '400', 'InvalidRequest', 'prefixes is required');
    const retires = await objets.retirer(userId, seau, prefixes.map(String));
    return envoyer(res, 200, retires.map((r) => ({
      name: r.name, bucket_id: seau, owner: r.owner, id: r.id, updated_at: r.maj, created_at: r.maj, last_accessed_at: r.maj,
      metadata: { mimetype: r.type, size: r.taille },
    })), entetes);
  }
  return erreur(res, entetes, 400, '400', 'InvalidRequest', `Unsupported ${req.method} ${chemin}`);
}
