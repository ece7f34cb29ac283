// Names of an organisation's members (waiters, sellers).
import { espace, nomComplet, type Fonction } from './outils.ts';

export const org_member_names: Fonction = {
  parametres: { p_org: 'uuid' },
  executer(ctx, a) {
    const e = espace(ctx, a.p_org);
    return ctx.base.filtrer('organization_members', (m) => m.organization_id === e.org)
      .map((m) => ({ user_id: m.user_id, full_name: nomComplet(ctx.base, m.user_id) }));
  },
};
