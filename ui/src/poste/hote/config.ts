// Deployment configuration of the till, fixed at build time: the hosted service's address and
// publishable key and the maker's web site. The defaults point at the local stand-in service, so a
// plain build runs the demo.

export const SERVICE_URL_DEFAUT = 'http://127.0.0.1:54321';
export const SERVICE_CLE_DEFAUT = 'cle-publique-essai';
export const SITE_URL_DEFAUT = 'http://127.0.0.1:54321/site';

export interface Configuration {
  serviceUrl: string;
  serviceCle: string;
  siteUrl: string;
}

function texte(v: unknown): string {
  return typeof v === 'string' ? v.trim() : '';
}

export function configurationDepuis(env: Record<string, unknown>): Configuration {
  const brut = (cle: string, defaut: string) => (cle in env ? texte(env[cle]) : defaut);
  return {
    serviceUrl: brut('POSTE_SERVICE_URL', SERVICE_URL_DEFAUT).replace(/\/+$/, ''),
    serviceCle: brut('POSTE_SERVICE_CLE', SERVICE_CLE_DEFAUT),
    siteUrl: brut('POSTE_SITE_URL', SITE_URL_DEFAUT).replace(/\/+$/, ''),
  };
}

export const configuration: Configuration = configurationDepuis(import.meta.env as Record<string, unknown>);

/** An address on the maker's public web site ("/aide", "/auth/poste"…). */
export function pageDuSite(chemin: string): string {
  return configuration.siteUrl + chemin;
}
