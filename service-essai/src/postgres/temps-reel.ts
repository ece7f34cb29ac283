// Realtime over PostgreSQL: the published tables' triggers send each committed change as a notice
// (the key, and the row when it fits); one listening connection hears them in commit order, and
// each channel gets a change only when its user, under row security, reads the row through the
// channel's filter. Deletes go to every channel of the table with the key only (realtime.ts).
import type { Horloge } from '../horloge.ts';
import type { Filtre } from '../postgrest/requete.ts';
import { concernees, type Canal, type CatalogueTempsReel, type DonneesChangement, type Realtime } from '../realtime.ts';
import type { AdaptateurPg } from './adaptateur.ts';

interface Avis { t: string; y: 'INSERT' | 'UPDATE' | 'DELETE'; k: Record<string, unknown>; r?: Record<string, unknown> | null }

/** The tables and columns of the service's database, from the last copy opened. */
export class CataloguePg implements CatalogueTempsReel {
  private pg: AdaptateurPg | null = null;
  adopter(pg: AdaptateurPg) { this.pg = pg; }
  existe(table: string) { return this.pg?.aTable(table) ?? false; }
  verifier(table: string, f: Filtre) { this.pg?.verifierFiltre(table, f); }
}

export class TempsReelPg {
  // Each change's sends wait for the previous change's: a channel hears them in commit order,
  // while the reads that decide them run side by side.
  private suite: Promise<void> = Promise.resolve();
  private ferme = false;

  private constructor(private readonly pg: AdaptateurPg, private readonly realtime: () => Realtime, private readonly horloge: Horloge) {}

  static async ouvrir(pg: AdaptateurPg, realtime: () => Realtime, horloge: Horloge): Promise<TempsReelPg> {
    const tr = new TempsReelPg(pg, realtime, horloge);
    await pg.ecouter('temps_reel', (texte) => tr.recevoir(texte));
    return tr;
  }

  /** Stops sending; the listening connection ends with the adapter. */
  async fermer() {
    this.ferme = true;
    await this.suite;
  }

  private recevoir(texte: string) {
    const rt = this.realtime();
    if (this.ferme || !rt.ecoute) return;
    let avis: Avis;
    try {
      avis = JSON.parse(texte) as Avis;
      if (!this.pg.aTable(avis.t)) return;
    } catch {
      return;
    }
    const envois = this.decider(rt, avis, this.horloge.iso()).catch(() => []);
    this.suite = this.suite.then(async () => {
      for (const envoyer of await envois) {
        if (this.ferme) return;
        // A socket that fails to send loses this change; the other channels and the later changes go on.
        try { envoyer(); } catch { /* the socket closes on its own */ }
      }
    });
  }

  private async decider(rt: Realtime, avis: Avis, horodatage: string): Promise<(() => void)[]> {
    const suppression = avis.y === 'DELETE';
    const donnees = (record: Record<string, unknown> | null): DonneesChangement => ({
      table: avis.t, type: avis.y, commit_timestamp: horodatage, columns: this.pg.colonnesTempsReel(avis.t),
      record, old_record: suppression ? avis.k : avis.y === 'UPDATE' ? {} : null,
    });
    // One read per user and filter, however many channels share them.
    const lectures = new Map<string, Promise<Record<string, unknown> | null>>();
    const lire = (canal: Canal, f: Filtre | null, texte: string) => {
      const cle = JSON.stringify([canal.userId, texte]);
      let l = lectures.get(cle);
      // A filter whose value the column's type refuses lets nothing through.
      if (!l) lectures.set(cle, l = this.pg.ligneVue(canal.userId, avis.t, avis.k, f).catch(() => null));
      return l;
    };
    const envois = await Promise.all([...rt.canaux()].map(async (canal): Promise<(() => void) | null> => {
      const liaisons = concernees(canal, avis.t, avis.y);
      if (!liaisons.length) return null;
      if (suppression) return () => rt.envoyerChangement(canal, liaisons.map((l) => l.id), donnees(null));
      const vues = await Promise.all(liaisons.map((l) => lire(canal, l.filtre, l.filter ?? '')));
      const ids = liaisons.filter((_, i) => vues[i]).map((l) => l.id);
      const ligne = vues.find((v) => v) ?? null;
      if (!ids.length || !ligne) return null;
      return () => rt.envoyerChangement(canal, ids, donnees(avis.r ?? ligne));
    }));
    return envois.filter((e): e is () => void => e !== null);
  }
}
