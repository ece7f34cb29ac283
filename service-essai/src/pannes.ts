// Fault switches a test turns on to see how the till copes: slow answers, a refused sale,
// maintenance, a revoked station, a compulsory update. "Unreachable" is the listener itself,
// closed and reopened by the server (serveur.ts).

export interface Lenteur {
  /** Delay before each answer, in milliseconds. */
  ms: number;
  /** Only paths starting with this (e.g. "/rest/v1/rpc/record_pos_sale_offline"); all when absent. */
  chemin?: string | null;
}

export interface Pannes {
  lenteur: Lenteur | null;
  /** The next record_pos_sale_offline is refused with this message (once). */
  refusProchaineVente: string | null;
  maintenance: { message: string; depuis: string } | null;
  annonce: { message: string; level: 'info' | 'warning' | 'critical'; updatedAt: string } | null;
  /** Every station, or only `poste` when given, is told it is revoked. */
  posteRevoque: { motif: string | null; poste: string | null } | null;
  /** Stations older than this version are told to update. */
  versionMinimale: string | null;
  modulesDesactives: string[];
  /** record_pos_sale_offline records the sale, then never answers (the till's time limit decides). */
  silenceApresVente: boolean;
  /** The same for the next call only, whether it records the sale or finds it already recorded. */
  silenceProchaineVente: boolean;
}

export const pannesVides = (): Pannes => ({
  lenteur: null, refusProchaineVente: null, maintenance: null, annonce: null,
  posteRevoque: null, versionMinimale: null, modulesDesactives: [], silenceApresVente: false,
  silenceProchaineVente: false,
});
