// The platform check made before opening a space: maintenance of the whole service (platform
// administrators pass through), and the first-opening wizard for a personal space without a
// business profile.

import type { SupabaseClient } from '@supabase/supabase-js';
import type { Espace } from './espace';

export const MESSAGE_MAINTENANCE =
  "Quillmark est momentanément en maintenance. Vos données sont intactes ; l'accès sera rétabli dès la fin de l'intervention.";

export type ResultatPlateforme = { etat: 'maintenance'; message: string } | { etat: 'ouverture' } | { etat: 'poste' };

export interface LecturesPlateforme {
  /** false only when the read succeeded and found no profile. */
  aUnProfil: boolean;
  statut: unknown;
  estAdministrateur: boolean;
}

export function decisionPlateforme(l: LecturesPlateforme, espace: Espace): ResultatPlateforme {
  const s = (typeof l.statut === 'object' && l.statut !== null ? l.statut : {}) as Record<string, unknown>;
  if (s.maintenance === true && !l.estAdministrateur) {
    const m = typeof s.maintenanceMessage === 'string' ? s.maintenanceMessage.trim() : '';
    return { etat: 'maintenance', message: m !== '' ? m : MESSAGE_MAINTENANCE };
  }
  if (!l.aUnProfil && espace.kind !== 'org') return { etat: 'ouverture' };
  return { etat: 'poste' };
}

/** `joignable` false skips the client's retries when the service is already known to be away. */
export async function verifierPlateforme(client: SupabaseClient, userId: string, espace: Espace, joignable = true): Promise<ResultatPlateforme> {
  try {
    const [profil, statut, admin] = await Promise.all([
      client.from('business_profiles').select('id').eq('user_id', userId).retry(joignable).maybeSingle(),
      client.rpc('platform_public_status'),
      client.from('platform_admins').select('user_id').eq('user_id', userId).retry(joignable).maybeSingle(),
    ]);
    return decisionPlateforme(
      {
        aUnProfil: profil.error ? true : profil.data !== null,
        statut: statut.error ? null : statut.data,
        estAdministrateur: !admin.error && admin.data !== null,
      },
      espace,
    );
  } catch {
    return { etat: 'poste' };
  }
}
