// The workspace settings as the till reads them from `workspace_settings`: currency, time zone,
// alert horizons, modules and the business's home flags. A missing row or a bad value gives the
// defaults, so a till never stops on a settings row.

export type CodeDevise = 'XAF' | 'XOF' | 'EUR' | 'USD';
const DEVISES: readonly CodeDevise[] = ['XAF', 'XOF', 'EUR', 'USD'];
export const FUSEAU_DEFAUT = 'Africa/Libreville';

export interface Modules {
  pos: boolean;
  deliveries: boolean;
  clients: boolean;
  multisite: boolean;
  analytics: boolean;
  restauration: boolean;
}

export interface DrapeauxAccueil {
  salle: boolean;
  passe: boolean;
  reception: boolean;
}

export interface ReglagesEspace {
  currencyCode: CodeDevise;
  timezone: string;
  predictedRuptureDays: number;
  dormantStockDays: number;
  driverTrackingEnabled: boolean;
  modules: Modules;
  accueil: DrapeauxAccueil;
}

const objet = (x: unknown): Record<string, unknown> => (typeof x === 'object' && x !== null && !Array.isArray(x) ? (x as Record<string, unknown>) : {});

function fuseauValide(t: unknown): t is string {
  if (typeof t !== 'string' || t === '' || t.length > 100) return false;
  try {
    new Intl.DateTimeFormat('fr-FR', { timeZone: t });
    return true;
  } catch {
    return false;
  }
}

function entier(v: unknown, min: number, max: number, defaut: number): number {
  const n = typeof v === 'string' && v.trim() !== '' ? Number(v) : v;
  return typeof n === 'number' && Number.isInteger(n) && n >= min && n <= max ? n : defaut;
}

export function lireModules(m: unknown): Modules {
  const o = objet(m);
  const actif = (cle: string) => o[cle] !== false;
  const modules: Modules = {
    pos: actif('pos'),
    deliveries: actif('deliveries'),
    clients: actif('clients'),
    multisite: actif('multisite'),
    analytics: actif('analytics'),
    restauration: o.restauration === true,
  };
  if (!modules.pos && !modules.deliveries) modules.deliveries = true;
  if (!modules.pos) modules.restauration = false;
  return modules;
}

export function lireDrapeauxAccueil(a: unknown): DrapeauxAccueil {
  const o = objet(a);
  return { salle: o.salle !== false, passe: o.passe !== false, reception: o.reception !== false };
}

/** A `workspace_settings` row (or nothing) to the settings the till uses. */
export function lireReglagesEspace(ligne: unknown): ReglagesEspace {
  const r = objet(ligne);
  const perso = objet(r.custom_settings);
  return {
    currencyCode: DEVISES.includes(r.currency_code as CodeDevise) ? (r.currency_code as CodeDevise) : 'XAF',
    timezone: fuseauValide(r.timezone) ? r.timezone : FUSEAU_DEFAUT,
    predictedRuptureDays: entier(r.predicted_rupture_days, 1, 90, 7),
    dormantStockDays: entier(r.dormant_stock_days, 1, 365, 30),
    driverTrackingEnabled: r.driver_tracking_enabled === true,
    modules: lireModules(perso.modules),
    accueil: lireDrapeauxAccueil(perso.accueil),
  };
}

export const reglagesEspaceParDefaut = (): ReglagesEspace => lireReglagesEspace(null);

/** Business name: the organisation's name, else the business profile's, else the user's; "Quillmark". */
export function nomCommerce(...candidats: Array<string | null | undefined>): string {
  for (const c of candidats) {
    const t = typeof c === 'string' ? c.trim() : '';
    if (t !== '') return t;
  }
  return 'Quillmark';
}
