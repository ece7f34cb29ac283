// Creates or updates a preparation zone (kitchen, bar…) by its code.
import { refus } from '../erreurs.ts';
import { colonnesEspace, dansEspace, espace, exigerRole, texte, type Fonction } from './outils.ts';

export const save_prep_zone: Fonction = {
  parametres: { p_org: 'uuid?', p_name: 'text', p_code: 'text', p_sort_order: 'int4?', p_is_default: 'bool?' },
  executer(ctx, a) {
    const e = espace(ctx, a.p_org);
    exigerRole(e, ['owner', 'admin', 'manager'], 'Les zones de préparation sont gérées par les responsables.');
    const nom = texte(a.p_name);
    const code = texte(a.p_code).toLowerCase();
    if (!nom || !code) throw refus('Une zone demande un nom et un code.');
    const b = ctx.base;
    const dedans = dansEspace(e);
    const parDefaut = a.p_is_default === true;
    if (parDefaut) for (const z of b.filtrer('prep_zones', (z) => dedans(z) && z.is_default === true)) b.modifier('prep_zones', z, { is_default: false });
    const valeurs = { name: nom, code, sort_order: a.p_sort_order ?? 0, is_default: parDefaut };
    const zone = b.trouver('prep_zones', (z) => dedans(z) && z.code === code);
    if (zone) b.modifier('prep_zones', zone, valeurs);
    else b.inserer('prep_zones', { ...colonnesEspace(e), ...valeurs });
  },
};
