// The Google sign-in through the system browser. The station opens the authorisation page in the
// browser; the maker's return page sends the browser to quillmark://auth/callback, which the shell
// hands to the till as a deep link; the till exchanges the code for a session.
//
//   repos --lancer--> attente --valid deep link--> echange --session--> repos (signed in)
//     ^                  |                           |
//     +---- error, time limit (120 s / 30 s), offline, Annuler ----+
//
// Each attempt has a generation number: an answer, a time limit or a deep link that belongs to an
// earlier attempt is dropped.

import { signal } from '@preact/signals';
import { lireRetourGoogle } from './retourGoogle';
import { traduireErreurConnexion } from '../../regles/connexion/connexion';

export type EtatGoogle = 'repos' | 'attente' | 'echange';

export const HORS_POSTE = "La connexion Google n'est disponible que dans l'application du poste.";
export const ADRESSE_INATTENDUE = "Adresse d'autorisation inattendue.";
export const SANS_REPONSE_NAVIGATEUR =
  "Le navigateur n'a envoyé aucune réponse. La page a peut-être rencontré une erreur ou été fermée. Relancez la connexion Google.";
export const SANS_REPONSE_SERVEUR = 'Le serveur ne répond pas. Vérifiez votre connexion, puis relancez la connexion Google.';
export const ECHANGE_IMPOSSIBLE = "Impossible d'ouvrir la session Google. Vérifiez votre connexion, puis réessayez.";
export const ECOUTE_IMPOSSIBLE = 'Impossible de recevoir le retour Google. Fermez puis rouvrez le poste avant de réessayer.';
export const LANCEMENT_IMPOSSIBLE = 'Impossible de lancer la connexion Google. Réessayez.';
export const DELAI_ATTENTE_MS = 120_000;
export const DELAI_ECHANGE_MS = 30_000;

export interface DependancesGoogle {
  /** Whether the system browser can hand the sign-in back to this page. */
  liensDeRetour(): boolean;
  /** The address of the hosted service's authorisation endpoint, ending with "?". */
  prefixeAutorisation: string;
  adresseAutorisation(): Promise<{ url: string | null; erreur: string | null }>;
  ouvrir(url: string): Promise<void>;
  ecouterLiens(gestionnaire: (urls: string[]) => void): Promise<() => void>;
  echanger(code: string, flowId?: string): Promise<{ erreur: string | null }>;
  apresConnexion(): Promise<void>;
  journal(niveau: 'erreur' | 'alerte' | 'info', message: string): void;
}

function texte(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}

export class ConnexionGoogle {
  readonly etat = signal<EtatGoogle>('repos');
  readonly erreur = signal<string | null>(null);
  private generation = 0;
  private minuterie: ReturnType<typeof setTimeout> | null = null;
  private ecoute: Promise<void> | null = null;

  constructor(private readonly d: DependancesGoogle) {}

  /** Starts (or restarts) an attempt. */
  async lancer(): Promise<void> {
    const g = ++this.generation;
    this.arreterMinuterie();
    this.erreur.value = null;
    if (!this.d.liensDeRetour()) {
      this.finir(g, HORS_POSTE);
      return;
    }
    try {
      this.ecoute ??= this.d.ecouterLiens((urls) => this.recevoirLiens(urls)).then(() => undefined);
      try {
        await this.ecoute;
      } catch {
        this.ecoute = null;
        this.finir(g, ECOUTE_IMPOSSIBLE);
        return;
      }
      if (g !== this.generation) return;
      const etape = 'préparation du flux';
      let url: string;
      try {
        const r = await this.d.adresseAutorisation();
        if (g !== this.generation) return;
        if (r.erreur !== null) {
          this.d.journal('alerte', `connexion Google (${etape}) : ${r.erreur}`);
          this.finir(g, `Impossible d'ouvrir le navigateur (${etape}) : ${r.erreur}`);
          return;
        }
        if (r.url === null || !r.url.startsWith(this.d.prefixeAutorisation)) throw new Error(ADRESSE_INATTENDUE);
        url = r.url;
      } catch (e) {
        this.d.journal('erreur', `connexion Google (${etape}) : ${texte(e)}`);
        this.finir(g, `Impossible d'ouvrir le navigateur (${etape}) : ${texte(e)}`);
        return;
      }
      try {
        await this.d.ouvrir(url);
      } catch (e) {
        this.d.journal('erreur', `connexion Google (ouverture du navigateur) : ${texte(e)}`);
        this.finir(g, `Impossible d'ouvrir le navigateur (ouverture du navigateur) : ${texte(e)}`);
        return;
      }
      if (g !== this.generation) return;
      this.d.journal('info', 'connexion Google : page d\'autorisation ouverte');
      this.etat.value = 'attente';
      this.armer(g, DELAI_ATTENTE_MS, SANS_REPONSE_NAVIGATEUR);
    } catch {
      this.finir(g, LANCEMENT_IMPOSSIBLE);
    }
  }

  annuler(): void {
    this.generation++;
    this.arreterMinuterie();
    this.etat.value = 'repos';
    this.erreur.value = null;
  }

  /** The network went away: an attempt in progress ends as a lost connection. */
  horsLigne(): void {
    if (this.etat.value === 'repos') return;
    this.finir(this.generation, traduireErreurConnexion('Network connection lost.'));
  }

  recevoirLiens(urls: string[]): void {
    if (this.etat.value !== 'attente') return;
    for (const brut of urls) {
      const r = lireRetourGoogle(brut);
      if (r.type === 'ignore') continue;
      const g = this.generation;
      if (r.type === 'erreur') {
        this.finir(g, traduireErreurConnexion(r.message));
        return;
      }
      void this.echanger(g, r.code, r.flowId);
      return;
    }
  }

  private async echanger(g: number, code: string, flowId?: string): Promise<void> {
    this.arreterMinuterie();
    this.etat.value = 'echange';
    this.armer(g, DELAI_ECHANGE_MS, SANS_REPONSE_SERVEUR);
    try {
      const r = await this.d.echanger(code, flowId);
      if (g !== this.generation) return;
      if (r.erreur !== null) {
        this.finir(g, traduireErreurConnexion(r.erreur));
        return;
      }
      this.generation++;
      this.arreterMinuterie();
      this.etat.value = 'repos';
      await this.d.apresConnexion();
    } catch {
      this.finir(g, ECHANGE_IMPOSSIBLE);
    }
  }

  private armer(g: number, delai: number, message: string): void {
    this.minuterie = setTimeout(() => this.finir(g, message), delai);
  }

  private arreterMinuterie(): void {
    if (this.minuterie !== null) clearTimeout(this.minuterie);
    this.minuterie = null;
  }

  private finir(g: number, message: string): void {
    if (g !== this.generation) return;
    this.generation++;
    this.arreterMinuterie();
    this.etat.value = 'repos';
    this.erreur.value = message;
  }
}
