// Station check-in: records the station and answers whether it may keep selling.
import { comparerVersions } from '../pannes.ts';
import { espace, texte, texteFacultatif, type Fonction } from './outils.ts';

export const poste_signaler: Fonction = {
  parametres: { p_poste: 'uuid', p_version: 'text', p_nom: 'text?', p_org: 'uuid?' },
  executer(ctx, a) {
    const e = espace(ctx, a.p_org);
    const id = a.p_poste as string;
    const version = texte(a.p_version);
    ctx.postes.set(id, {
      id, version, nom: texteFacultatif(a.p_nom), organizationId: e.org, userId: e.userId, vuLe: ctx.base.horloge.iso(),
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
