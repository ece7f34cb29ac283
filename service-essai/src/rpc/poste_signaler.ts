// Station check-in: records the station and answers whether it may keep selling.
import { comparerVersions } from '../pannes.ts';
import { espace, texte, texteFacultatif, uuid, type Fonction } from './outils.ts';

export const poste_signaler: Fonction = {
  parametres: { p_poste: 'requis', p_version: 'requis', p_nom: 'optionnel', p_org: 'optionnel' },
  executer(ctx, a) {
    const e = espace(ctx, a.p_org);
    const id = uuid(a.p_poste, 'p_poste');
    const version = texte(a.p_version, 'p_version').trim();
    ctx.postes.set(id, {
      id, version, nom: texteFacultatif(a.p_nom), organizationId: e.org, userId: e.userId, vuLe: new Date().toISOString(),
    });
    const revoque = ctx.pannes.posteRevoque;
    if (revoque && (!revoque.poste || revoque.poste === id)) {
      return { statut: 'revoque', ...(revoque.motif ? { motif: revoque.motif } : {}) };
    }
    const minimale = ctx.pannes.versionMinimale;
    if (minimale && comparerVersions(version, minimale) < 0) return { statut: 'mise_a_jour', versionMinimale: minimale };
    return { statut: 'autorise' };
  },
};
