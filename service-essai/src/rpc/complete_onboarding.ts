// End of the first-opening wizard: business profile, modules, home flags, receipt header.
import type { Ligne } from '../base.ts';
import { refus } from '../erreurs.ts';
import { colonnesEspace, dansEspace, espace, exigerRole, texteFacultatif, type Fonction } from './outils.ts';

export const complete_onboarding: Fonction = {
  parametres: {
    p_org: 'uuid?', p_business_name: 'text?', p_industry: 'text?', p_main_product_type: 'text?',
    p_activity_type: 'text?', p_modules: 'jsonb?', p_receipt_header: 'text?', p_equipe: 'jsonb?',
    p_suivi_lots: 'bool?', p_accueil: 'jsonb?',
  },
  executer(ctx, a) {
    const e = espace(ctx, a.p_org);
    exigerRole(e, ['owner', 'admin'], "Seul un responsable de l'organisation peut terminer sa mise en route.");
    const b = ctx.base;
    const nomCommerce = texteFacultatif(a.p_business_name);
    if (!e.org && !nomCommerce) throw refus('Indiquez le nom de votre commerce.');
    const reglageEspace = (table: string): Ligne =>
      b.trouver(table, (l) => dansEspace(e)(l) && (!e.org || l.user_id == null))
      ?? b.inserer(table, { ...colonnesEspace(e), user_id: e.org ? null : e.userId });
    const profil = b.trouver('business_profiles', (p) => p.user_id === e.userId) ?? b.inserer('business_profiles', { user_id: e.userId });
    b.modifier('business_profiles', profil, {
      ...(nomCommerce ? { business_name: nomCommerce } : {}),
      industry: texteFacultatif(a.p_industry), main_product_type: texteFacultatif(a.p_main_product_type),
      activity_type: texteFacultatif(a.p_activity_type),
    });
    const espaceReglages = reglageEspace('workspace_settings');
    const perso = (espaceReglages.custom_settings ?? {}) as Record<string, unknown>;
    b.modifier('workspace_settings', espaceReglages, {
      custom_settings: {
        ...perso,
        ...(a.p_modules && typeof a.p_modules === 'object' ? { modules: a.p_modules } : {}),
        ...(a.p_accueil && typeof a.p_accueil === 'object' ? { accueil: a.p_accueil } : {}),
        ...(a.p_equipe !== undefined ? { equipe: a.p_equipe } : {}),
        ...(a.p_suivi_lots !== undefined ? { suivi_lots: a.p_suivi_lots } : {}),
        onboarding_completed_at: ctx.base.horloge.iso(),
      },
    });
    const entete = texteFacultatif(a.p_receipt_header);
    if (entete) b.modifier('pos_settings', reglageEspace('pos_settings'), { receipt_header: entete });
  },
};
