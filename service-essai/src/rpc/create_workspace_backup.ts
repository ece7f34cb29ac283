// Takes a point of the workspace: by hand ("manual") or by the schedule ("scheduled", which also
// records the run and keeps only the schedule's number of scheduled points).
import { refus } from '../erreurs.ts';
import { dansEspace, espace, type Fonction } from './outils.ts';
import { elaguer, exigerDroitSauvegarde, prendrePoint } from './sauvegardes.ts';

export const create_workspace_backup: Fonction = {
  parametres: { p_org: 'uuid?', p_origin: 'text?' },
  executer(ctx, a) {
    const e = espace(ctx, a.p_org);
    exigerDroitSauvegarde(e);
    const origine = a.p_origin ?? 'manual';
    if (origine !== 'manual' && origine !== 'scheduled') throw refus('Origine de sauvegarde inconnue.');
    const point = prendrePoint(ctx, e, origine);
    if (origine === 'scheduled') {
      const reglage = ctx.base.trouver('backup_settings', (l) => dansEspace(e)(l) && (!e.org || l.user_id == null));
      if (reglage) {
        ctx.base.modifier('backup_settings', reglage, { last_run_at: point.created_at });
        elaguer(ctx.base, e, Number(reglage.retention));
      }
    }
  },
};
