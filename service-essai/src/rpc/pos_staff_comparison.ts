// Team comparison over a period: takings, cancellations and closing variances per person.
import { refus } from '../erreurs.ts';
import { arrondi, dansEspace, espace, exigerRole, nomComplet, type Fonction } from './outils.ts';

export const pos_staff_comparison: Fonction = {
  parametres: { p_org: 'uuid', p_start: 'date', p_end: 'date' },
  executer(ctx, a) {
    const e = espace(ctx, a.p_org);
    if (!e.org) throw refus("Le comparatif n'existe qu'en organisation.");
    exigerRole(e, ['owner', 'admin', 'manager'], 'Le comparatif est réservé aux responsables de l\'espace.');
    const debut = String(a.p_start), fin = String(a.p_end);
    const dans = (t: unknown) => typeof t === 'string' && t.slice(0, 10) >= debut && t.slice(0, 10) < fin;
    const b = ctx.base;
    const lignes = new Map<string, { revenue: number; sale_count: number; voided_count: number; voided_amount: number; ecarts: number[] }>();
    const ligne = (id: string) => {
      let l = lignes.get(id);
      if (!l) lignes.set(id, l = { revenue: 0, sale_count: 0, voided_count: 0, voided_amount: 0, ecarts: [] });
      return l;
    };
    for (const v of b.filtrer('pos_sales', (v) => dansEspace(e)(v) && dans(v.sold_at))) {
      const l = ligne(v.user_id as string);
      if (v.status === 'completed') { l.revenue = arrondi(l.revenue + Number(v.total)); l.sale_count++; }
      else { l.voided_count++; l.voided_amount = arrondi(l.voided_amount + Number(v.total)); }
    }
    for (const s of b.filtrer('cash_register_sessions', (s) => dansEspace(e)(s) && s.status === 'closed' && dans(s.closed_at))) {
      const l = ligne(s.user_id as string);
      if (s.variance != null) l.ecarts.push(Number(s.variance));
      else l.ecarts.push(NaN);
    }
    return [...lignes].map(([user_id, l]) => {
      const ecarts = l.ecarts.filter((x) => !Number.isNaN(x));
      return {
        user_id, full_name: nomComplet(b, user_id), revenue: l.revenue, sale_count: l.sale_count,
        average_basket: l.sale_count ? arrondi(l.revenue / l.sale_count) : 0,
        voided_count: l.voided_count, voided_amount: l.voided_amount, closed_session_count: l.ecarts.length,
        average_variance: ecarts.length ? arrondi(ecarts.reduce((s, x) => s + x, 0) / ecarts.length) : null,
      };
    });
  },
};
