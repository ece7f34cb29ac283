// Sales per product and per local day over the last days, and each product's last sale day: what
// the till's stock-out forecast works from.
import { dansEspace, dateLocale, espace, fuseauEspace, type Fonction } from './outils.ts';

export const stock_activity_summary: Fonction = {
  parametres: { p_org: 'uuid?', p_warehouse: 'uuid?', p_timezone: 'text?', p_window_days: 'int4?' },
  executer(ctx, a) {
    const e = espace(ctx, a.p_org);
    const b = ctx.base;
    let fuseau = (a.p_timezone as string | null) ?? fuseauEspace(b, e);
    try {
      new Intl.DateTimeFormat('en', { timeZone: fuseau });
    } catch {
      fuseau = fuseauEspace(b, e);
    }
    const fenetre = Math.min(Math.max((a.p_window_days as number | null) ?? 30, 1), 365);
    const aujourdhui = dateLocale(ctx.base.horloge.iso(), fuseau);
    const debut = new Date(`${aujourdhui}T00:00:00Z`);
    debut.setUTCDate(debut.getUTCDate() - (fenetre - 1));
    const premier = debut.toISOString().slice(0, 10);
    const parProduit = new Map<string, { derniere: string; recentes: Map<string, number> }>();
    for (const m of b.filtrer('stock_movements', (l) => dansEspace(e)(l) && (l.kind === 'sale' || l.kind === 'void') && (a.p_warehouse == null || l.warehouse_id === a.p_warehouse))) {
      const jour = dateLocale(String(m.created_at), fuseau);
      const p = parProduit.get(m.product_id as string) ?? { derniere: '', recentes: new Map<string, number>() };
      // A cancelled sale gives its quantity back to its day.
      if (m.kind === 'sale' && jour > p.derniere) p.derniere = jour;
      if (jour >= premier && jour <= aujourdhui) p.recentes.set(jour, (p.recentes.get(jour) ?? 0) - Number(m.quantity));
      parProduit.set(m.product_id as string, p);
    }
    return [...parProduit].filter(([, p]) => p.derniere !== '').map(([productId, p]) => ({
      productId,
      derniere: p.derniere,
      recentes: [...p.recentes].sort(([x], [y]) => (x < y ? -1 : 1)).map(([date, quantite]) => ({ date, quantite: Math.round(quantite * 1000) / 1000 })),
    }));
  },
};
