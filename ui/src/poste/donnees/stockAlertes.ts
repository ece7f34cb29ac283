// What the stock alerts read besides the stock itself: the workspace's notification settings, the
// member's alert preferences (custom settings of their business profile) and the sales history.

import { hote } from '../hote/client';
import type { Espace } from '../racine/espace';
import { exiger } from './joignable';
import { argumentOrg, limiterA } from './portee';

export interface ReglagesNotifications {
  low_stock_enabled?: boolean;
  predicted_rupture_enabled?: boolean;
  dormant_stock_enabled?: boolean;
}

export interface PreferencesAlertes {
  lowStock?: boolean;
  predictedRupture?: boolean;
  dormantStock?: boolean;
  expiry?: boolean;
}

export async function lireReglagesNotifications(espace: Espace): Promise<ReglagesNotifications> {
  const ligne = await exiger(
    limiterA(hote().from('notification_settings').select('low_stock_enabled, predicted_rupture_enabled, dormant_stock_enabled'), espace, true).maybeSingle(),
  );
  return (ligne ?? {}) as ReglagesNotifications;
}

/** `alerts` inside `notifications` inside the custom settings of the user's business profile. */
export async function lirePreferencesAlertes(userId: string): Promise<PreferencesAlertes> {
  const ligne = (await exiger(hote().from('business_profiles').select('custom_settings').eq('user_id', userId).maybeSingle())) as { custom_settings?: unknown } | null;
  const objet = (x: unknown): Record<string, unknown> => (typeof x === 'object' && x !== null && !Array.isArray(x) ? (x as Record<string, unknown>) : {});
  return objet(objet(objet(ligne?.custom_settings).notifications).alerts) as PreferencesAlertes;
}

export async function lireActiviteVentes(espace: Espace, entrepot: string | null, fuseau: string): Promise<unknown> {
  return exiger(
    hote().rpc('stock_activity_summary', {
      ...argumentOrg(espace),
      ...(espace.kind === 'org' && entrepot ? { p_warehouse: entrepot } : {}),
      p_timezone: fuseau,
      p_window_days: 30,
    }),
  );
}
