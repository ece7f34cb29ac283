// Platform status, readable before sign-in: maintenance, disabled modules, announcement.
import type { Fonction } from './outils.ts';

export const platform_public_status: Fonction = {
  parametres: {},
  anonyme: true,
  executer(ctx) {
    const p = ctx.pannes;
    return {
      maintenance: p.maintenance !== null,
      maintenanceMessage: p.maintenance?.message ?? null,
      maintenanceStartedAt: p.maintenance?.depuis ?? null,
      disabledModules: p.modulesDesactives,
      signupsEnabled: true,
      announcement: p.annonce,
    };
  },
};
