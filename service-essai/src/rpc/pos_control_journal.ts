// The manager's control of a period: cancellations, discounts, losses, per-person takings.
import type { Ligne } from '../base.ts';
import {
  arrondi, dansEspace, dateLocale, espace, exigerRole, fuseauEspace, nomComplet, type Fonction,
} from './outils.ts';

const NOM_PAR_DEFAUT = 'Membre sans nom';

export const pos_control_journal: Fonction = {
  parametres: { p_org: 'uuid?', p_from: 'date', p_to: 'date', p_limit: 'int4?' },
  executer(ctx, a) {
    const e = espace(ctx, a.p_org);
    exigerRole(e, ['owner', 'admin', 'manager'], 'Le contrôle de caisse est réservé aux responsables de l\'espace.');
    const b = ctx.base;
    const du = String(a.p_from), au = String(a.p_to);
    const limite = typeof a.p_limit === 'number' && a.p_limit > 0 ? Math.floor(a.p_limit) : 50;
    const fuseau = fuseauEspace(b, e);
    const dansPeriode = (instant: unknown) => {
      if (typeof instant !== 'string') return false;
      const jour = dateLocale(instant, fuseau);
      return jour >= du && jour <= au;
    };
    const ventes = b.filtrer('pos_sales', dansEspace(e));
    const codeSession = (v: Ligne) => (b.trouver('cash_register_sessions', (s) => s.id === v.session_id)?.code as string) ?? null;
    const nom = (id: unknown) => nomComplet(b, id) ?? NOM_PAR_DEFAUT;
    const annulees = ventes.filter((v) => v.status === 'voided' && dansPeriode(v.voided_at))
      .sort((x, y) => String(y.voided_at).localeCompare(String(x.voided_at)));
    const remisees = ventes.filter((v) => Number(v.discount) > 0 && dansPeriode(v.sold_at))
      .sort((x, y) => String(y.sold_at).localeCompare(String(x.sold_at)));
    const sousTotalRemise = remisees.reduce((s, v) => s + Number(v.subtotal), 0);
    const montantRemises = remisees.reduce((s, v) => s + Number(v.discount), 0);
    const parPersonne = new Map<string, { chiffre: number; ventes: number }>();
    for (const v of ventes.filter((v) => v.status === 'completed' && dansPeriode(v.sold_at))) {
      const p = parPersonne.get(v.user_id as string) ?? { chiffre: 0, ventes: 0 };
      p.chiffre = arrondi(p.chiffre + Number(v.total));
      p.ventes += 1;
      parPersonne.set(v.user_id as string, p);
    }
    return {
      totaux: {
        annulationsNombre: annulees.length,
        annulationsMontant: arrondi(annulees.reduce((s, v) => s + Number(v.total), 0)),
        remisesNombre: remisees.length,
        remisesMontant: arrondi(montantRemises),
        remisesTauxMoyen: sousTotalRemise > 0 ? Math.round((montantRemises / sousTotalRemise) * 1000) / 10 : 0,
        cassesNombre: 0, cassesCout: 0, cassesCoutIncomplet: false,
      },
      annulations: annulees.slice(0, limite).map((v) => ({
        receiptNumber: v.receipt_number, soldAt: v.sold_at, voidedAt: v.voided_at, voidReason: v.void_reason,
        total: v.total, sessionCode: codeSession(v), venduPar: nom(v.user_id), annulePar: nom(v.voided_by),
      })),
      remises: remisees.slice(0, limite).map((v) => ({
        receiptNumber: v.receipt_number, soldAt: v.sold_at, subtotal: v.subtotal, discount: v.discount, total: v.total,
        taux: Number(v.subtotal) > 0 ? Math.round((Number(v.discount) / Number(v.subtotal)) * 1000) / 10 : 0,
        status: v.status, sessionCode: codeSession(v), venduPar: nom(v.user_id),
      })),
      casses: [],
      staff: [...parPersonne].map(([userId, p]) => ({ userId, nom: nom(userId), chiffre: p.chiffre, nombreVentes: p.ventes }))
        .sort((x, y) => y.chiffre - x.chiffre),
    };
  },
};
