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
  const brut = (cle: string, defaut: string) => (env[cle] !== undefined ? texte(env[cle]) : defaut);
  return {
    serviceUrl: brut('POSTE_SERVICE_URL', SERVICE_URL_DEFAUT).replace(/\/+$/, ''),
    serviceCle: brut('POSTE_SERVICE_CLE', SERVICE_CLE_DEFAUT),
    siteUrl: brut('POSTE_SITE_URL', SITE_URL_DEFAUT).replace(/\/+$/, ''),
  };
}

// Each key is named so that only these three values are written into the build, never the rest of
// the build machine's environment.
export const configuration: Configuration = configurationDepuis({
  POSTE_SERVICE_URL: import.meta.env.POSTE_SERVICE_URL,
  POSTE_SERVICE_CLE: import.meta.env.POSTE_SERVICE_CLE,
  POSTE_SITE_URL: import.meta.env.POSTE_SITE_URL,
});

/** An address on the maker's public web site ("/aide", "/auth/poste"…). */
export function pageDuSite(chemin: string): string {
  return configuration.siteUrl + chemin;
}
