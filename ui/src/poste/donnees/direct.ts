// Live windows: one realtime channel per window on the tables it shows, filtered on the workspace.
// A change reloads the window 400 ms later (a burst makes one reload); while the channel is not
// live, the window reloads itself at a fixed interval (while visible, or always when asked).

import { hote } from '../hote/client';
import type { Espace } from '../racine/espace';

export type EtatDirect = 'connexion' | 'direct' | 'repli';

export const DELAI_RECHARGE_MS = 400;

export interface OptionsDirect {
  /** Channel name of the window ("salle", "passe"…). */
  nom: string;
  tables: readonly string[];
  espace: Espace;
  recharger(): void;
  intervalleMs: number;
  /** Whether the window shows now; the fallback reloads only then unless `toujours`. */
  visible?: () => boolean;
  toujours?: boolean;
  surEtat?: (e: EtatDirect) => void;
}

/** The scope filter of the workspace's rows. */
export function filtreEspace(espace: Espace): string {
  return espace.kind === 'org' ? `organization_id=eq.${espace.organizationId}` : `user_id=eq.${espace.userId}`;
}

/** Subscribes; the answer removes the channel and its timers. */
export function suivreDirect(o: OptionsDirect): () => void {
  const filtre = filtreEspace(o.espace);
  let etat: EtatDirect = 'connexion';
  let delai: ReturnType<typeof setTimeout> | null = null;
  const changer = (e: EtatDirect) => {
    etat = e;
    o.surEtat?.(e);
  };
  const planifier = () => {
    if (delai) clearTimeout(delai);
    delai = setTimeout(() => {
      delai = null;
      o.recharger();
    }, DELAI_RECHARGE_MS);
  };
  o.surEtat?.('connexion');
  const client = hote();
  let canal = client.channel(`poste-${o.nom}:${filtre}`);
  for (const table of o.tables) {
    canal = canal.on('postgres_changes' as never, { event: '*', schema: 'public', table, filter: filtre } as never, planifier as never);
  }
  canal.subscribe((statut: string) => {
    if (statut === 'SUBSCRIBED') {
      const revenu = etat === 'repli';
      changer('direct');
      if (revenu) o.recharger();
    } else if (statut === 'CHANNEL_ERROR' || statut === 'TIMED_OUT' || statut === 'CLOSED') {
      changer('repli');
    }
  });
  const repli = setInterval(() => {
    if (etat !== 'direct' && (o.toujours || (o.visible?.() ?? true))) o.recharger();
  }, o.intervalleMs);
  return () => {
    if (delai) clearTimeout(delai);
    clearInterval(repli);
    void client.removeChannel(canal);
  };
}
