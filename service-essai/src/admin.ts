// The fault switches and test readings under /__essai/ (a path the page's client never uses),
// guarded by the admin token. Same operations as the in-process handle of serveur.ts.
import { timingSafeEqual, createHash } from 'node:crypto';
import type { IncomingMessage, ServerResponse } from 'node:http';
import { envoyer, lireJson } from './http.ts';
import type { Pannes } from './pannes.ts';
import type { ServiceEssai } from './serveur.ts';

const memeJeton = (a: string, b: string) =>
  timingSafeEqual(createHash('sha256').update(a).digest(), createHash('sha256').update(b).digest());

export async function routeAdmin(req: IncomingMessage, res: ServerResponse, service: ServiceEssai, chemin: string, params: URLSearchParams) {
  const jeton = /^Bearer (.+)$/i.exec(String(req.headers.authorization ?? ''))?.[1] ?? '';
  if (!memeJeton(jeton, service.reglages.jetonAdmin)) {
    return envoyer(res, 401, { message: "Jeton d'administration absent ou invalide." });
  }
  const corps = (req.method === 'POST' ? (await lireJson(req)) ?? {} : {}) as Record<string, unknown>;
  const route = `${req.method} ${chemin}`;
  switch (route) {
    case 'GET /etat':
      return envoyer(res, 200, { url: service.url, pannes: service.pannes, fichierDonnees: service.reglages.fichierDonnees });
    case 'POST /pannes':
      return envoyer(res, 200, service.changerPannes(corps as Partial<Pannes>));
    case 'DELETE /pannes':
      return envoyer(res, 200, service.effacerPannes());
    case 'POST /injoignable': {
      const ms = Number(corps.ms);
      if (!Number.isFinite(ms) || ms <= 0 || ms > 600000) return envoyer(res, 400, { message: 'Durée « ms » attendue, de 1 à 600000.' });
      envoyer(res, 200, { injoignablePendantMs: ms });
      res.on('finish', () => void service.injoignable(ms));
      return;
    }
    case 'GET /ventes':
      return envoyer(res, 200, await service.lireVentes(params.get('reference')));
    case 'GET /postes':
      return envoyer(res, 200, await service.lirePostes());
    case 'GET /lignes': {
      // One table's rows, for tests that check what the service holds.
      const table = params.get('table') ?? '';
      const lignes = await service.lireLignes(table);
      return lignes ? envoyer(res, 200, lignes) : envoyer(res, 404, { message: `Table inconnue : ${table}.` });
    }
    case 'GET /autorisations':
      return envoyer(res, 200, service.auth.autorisations);
    case 'POST /compte-google': {
      if (typeof corps.email !== 'string' || !(await service.auth.parEmail(corps.email))) return envoyer(res, 400, { message: 'Compte inconnu.' });
      service.reglages.compteGoogle = corps.email;
      return envoyer(res, 200, { compteGoogle: corps.email });
    }
    case 'POST /produits': {
      const n = Number(corps.nombre);
      if (!Number.isInteger(n) || n < 1 || n > 100000) return envoyer(res, 400, { message: 'Nombre de produits attendu, de 1 à 100000.' });
      await service.ajouterProduits(n, typeof corps.organisation === 'string' ? corps.organisation : undefined);
      return envoyer(res, 200, { ajoutes: n });
    }
    case 'POST /reinitialiser':
      if ('maintenant' in corps && corps.maintenant !== null && (typeof corps.maintenant !== 'string' || Number.isNaN(Date.parse(corps.maintenant)))) {
        return envoyer(res, 400, { message: 'Instant attendu pour « maintenant » (ISO 8601), ou null.' });
      }
      await service.reinitialiser('maintenant' in corps ? { maintenant: corps.maintenant as string | null } : {});
      return envoyer(res, 200, { reinitialise: true });
    default:
      return envoyer(res, 404, { message: 'Route inconnue.' });
  }
}
