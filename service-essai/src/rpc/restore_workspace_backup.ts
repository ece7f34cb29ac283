// Puts a backup document back into the workspace: "merge" adds what is missing, "replace" takes a
// return point ("pre_restore") then empties the workspace before adding. Reports per table.
import { refus } from '../erreurs.ts';
import { espace, type Fonction } from './outils.ts';
import { exigerDroitSauvegarde, prendrePoint, restaurerDocument, verifierDocument } from './sauvegardes.ts';

export const restore_workspace_backup: Fonction = {
  parametres: { p_document: 'jsonb', p_org: 'uuid?', p_mode: 'text?' },
  executer(ctx, a) {
    const e = espace(ctx, a.p_org);
    exigerDroitSauvegarde(e);
    const mode = a.p_mode ?? 'merge';
    if (mode !== 'merge' && mode !== 'replace') throw refus('Mode de restauration inconnu.');
    const document = verifierDocument(a.p_document);
    if (mode === 'replace') prendrePoint(ctx, e, 'pre_restore');
    return restaurerDocument(ctx, e, document, mode === 'replace');
  },
};
