// The platform check made before opening a space: maintenance of the whole service (platform
// administrators pass through), and the first-opening wizard for a personal space without a
// business profile.

import { hote } from '../hote/client';
import { appeler } from './joignable';
import type { Espace } from '../racine/espace';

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

export async function verifierPlateforme(userId: string, espace: Espace): Promise<ResultatPlateforme> {
  try {
    const [profil, statut, admin] = await Promise.all([
      appeler(hote().from('business_profiles').select('id').eq('user_id', userId).maybeSingle()),
      appeler(hote().rpc('platform_public_status')),
      appeler(hote().from('platform_admins').select('user_id').eq('user_id', userId).maybeSingle()),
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
