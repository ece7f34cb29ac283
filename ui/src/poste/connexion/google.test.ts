import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  ADRESSE_INATTENDUE,
  ConnexionGoogle,
  DELAI_ATTENTE_MS,
  DELAI_ECHANGE_MS,
  ECOUTE_IMPOSSIBLE,
  HORS_POSTE,
  SANS_REPONSE_NAVIGATEUR,
  SANS_REPONSE_SERVEUR,
  type DependancesGoogle,
} from './google';

const PREFIXE = 'http://service/auth/v1/authorize?';
const CODE = 'quillmark://auth/callback?code=abcdEFGH12';

function monter(surcharges: Partial<DependancesGoogle> = {}) {
  const journal: string[] = [];
  const ouverts: string[] = [];
  const echanges: string[] = [];
  let liens: ((urls: string[]) => void) | null = null;
  let connexions = 0;
  const d: DependancesGoogle = {
    liensDeRetour: () => true,
    prefixeAutorisation: PREFIXE,
    adresseAutorisation: async () => ({ url: `${PREFIXE}provider=google`, erreur: null }),
    ouvrir: async (u) => void ouverts.push(u),
    ecouterLiens: async (g) => ((liens = g), () => {}),
    echanger: async (code) => (echanges.push(code), { erreur: null }),
    apresConnexion: async () => void connexions++,
    journal: (n, m) => void journal.push(`${n}: ${m}`),
    ...surcharges,
  };
  const g = new ConnexionGoogle(d);
  return { g, journal, ouverts, echanges, lien: (...u: string[]) => liens?.(u), connexions: () => connexions };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('connexion Google', () => {
  it('ouvre la page, attend le retour, échange le code et enregistre le caissier', async () => {
    const m = monter();
    await m.g.lancer();
    expect(m.g.etat.value).toBe('attente');
    expect(m.ouverts).toEqual([`${PREFIXE}provider=google`]);
    expect(m.journal).toContain("info: connexion Google : page d'autorisation ouverte");
    m.lien('quillmark://ailleurs/x', CODE);
    await vi.runAllTimersAsync();
    expect(m.echanges).toEqual(['abcdEFGH12']);
    expect(m.g.etat.value).toBe('repos');
    expect(m.g.erreur.value).toBeNull();
    expect(m.connexions()).toBe(1);
  });

  it("n'existe pas hors de l'application du poste", async () => {
    const m = monter({ liensDeRetour: () => false });
    await m.g.lancer();
    expect(m.g.erreur.value).toBe(HORS_POSTE);
    expect(m.ouverts).toEqual([]);
  });

  it("refuse une adresse d'autorisation d'un autre service", async () => {
    const m = monter({ adresseAutorisation: async () => ({ url: 'https://piege.example/auth/v1/authorize?x', erreur: null }) });
    await m.g.lancer();
    expect(m.g.erreur.value).toBe(`Impossible d'ouvrir le navigateur (préparation du flux) : ${ADRESSE_INATTENDUE}`);
    expect(m.ouverts).toEqual([]);
  });

  it("dit quand le retour ne peut pas être écouté", async () => {
    const m = monter({ ecouterLiens: async () => Promise.reject(new Error('refus')) });
    await m.g.lancer();
    expect(m.g.erreur.value).toBe(ECOUTE_IMPOSSIBLE);
  });

  it('abandonne après 120 s sans retour, et ignore ensuite un retour tardif', async () => {
    const m = monter();
    await m.g.lancer();
    await vi.advanceTimersByTimeAsync(DELAI_ATTENTE_MS);
    expect(m.g.erreur.value).toBe(SANS_REPONSE_NAVIGATEUR);
    m.lien(CODE);
    await vi.runAllTimersAsync();
    expect(m.echanges).toEqual([]);
  });

  it("abandonne l'échange après 30 s et ignore sa réponse tardive", async () => {
    let repondre: (v: { erreur: string | null }) => void = () => {};
    const m = monter({ echanger: () => new Promise((r) => (repondre = r)) });
    await m.g.lancer();
    m.lien(CODE);
    expect(m.g.etat.value).toBe('echange');
    await vi.advanceTimersByTimeAsync(DELAI_ECHANGE_MS);
    expect(m.g.erreur.value).toBe(SANS_REPONSE_SERVEUR);
    repondre({ erreur: null });
    await vi.runAllTimersAsync();
    expect(m.connexions()).toBe(0);
  });

  it('traduit une erreur rendue par Google, et la perte du réseau', async () => {
    const m = monter();
    await m.g.lancer();
    m.lien('quillmark://auth/callback?error=access_denied');
    expect(m.g.erreur.value).toBe('access_denied');
    await m.g.lancer();
    m.g.horsLigne();
    expect(m.g.erreur.value).toBe('Impossible de joindre le serveur. Vérifiez votre connexion, puis réessayez.');
    expect(m.g.etat.value).toBe('repos');
  });

  it('ignore un lien quand aucune connexion Google n’attend', async () => {
    const m = monter();
    await m.g.lancer();
    m.g.annuler();
    m.lien(CODE);
    await vi.runAllTimersAsync();
    expect(m.echanges).toEqual([]);
  });
});
