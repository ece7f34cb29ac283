// A stand-in for the station's shell, behind the same contract as `window.__QUILLMARK__`: it keeps a
// roster with PINs, a vault and snapshots in memory, and records every command, event, log line and
// opened address. Unit tests install it in their fake window; browser tests pass the function to the
// page as an init script, so its body refers to nothing outside itself. Its state survives a page
// reload (session storage), as the station's does.

export interface CaissierDouble {
  userId: string;
  nom: string;
  pin?: string | null;
  essais?: number;
}

export interface OptionsDouble {
  caissiers?: CaissierDouble[];
  coffre?: Record<string, string>;
  instantanes?: Record<string, unknown>;
  identite?: { id: string; nom?: string };
  version?: string;
  liens?: string[];
  fenetre?: string;
  /** Commands that fail, with their text. */
  echecs?: Record<string, string>;
  /** Monitors listed by `ecrans_lister`, and whether the display window exists at start. */
  ecrans?: { id: string; largeur: number; hauteur: number; principal: boolean; celuiDuPoste: boolean }[];
  afficheurOuvert?: boolean;
  /** Printers listed by `imprimantes_lister`. */
  imprimantes?: { nom: string; parDefaut: boolean; empechement: string | null; pilote: string; nature: string }[];
  /** The print settings the station answers (its defaults when absent). */
  impression?: Record<string, unknown>;
}

export interface EtatDouble {
  appels: { commande: string; args: Record<string, unknown> }[];
  emissions: { fenetre: string; evenement: string; charge: unknown }[];
  journal: { niveau: string; message: string }[];
  ouverts: string[];
  caissiers: { userId: string; nom: string; pin: string | null; essais: number }[];
  coffre: Record<string, string>;
  instantanes: Record<string, unknown>;
  notifications: { titre: string; corps: string }[];
  afficheurOuvert: boolean;
  reglagesImpression: Record<string, unknown> | null;
  /** The offline queue by scope ("userId|espace"), and what left it, newest last. */
  file: Record<string, Array<Record<string, unknown>>>;
  historique: Record<string, Array<Record<string, unknown>>>;
}

export interface CommandeDouble {
  etat(): EtatDouble;
  declencher(evenement: string, charge?: unknown): void;
  oublierEtat(): void;
}

declare global {
  interface Window {
    __DOUBLE__?: CommandeDouble;
  }
}

export function installerCoquilleDouble(options: OptionsDouble): void {
  const CLE = '__quillmark_double__';
  let etat: EtatDouble | null = null;
  try {
    const brut = sessionStorage.getItem(CLE);
    etat = brut ? (JSON.parse(brut) as EtatDouble) : null;
  } catch {
    etat = null;
  }
  const neuf = (): EtatDouble => ({
    appels: [],
    emissions: [],
    journal: [],
    ouverts: [],
    caissiers: (options.caissiers ?? []).map((c) => ({ userId: c.userId, nom: c.nom, pin: c.pin ?? null, essais: c.essais ?? 0 })),
    coffre: { ...(options.coffre ?? {}) },
    instantanes: { ...(options.instantanes ?? {}) },
    notifications: [],
    afficheurOuvert: options.afficheurOuvert ?? false,
    reglagesImpression: null,
    file: {},
    historique: {},
  });
  let e: EtatDouble = etat ? { ...neuf(), ...etat } : neuf();
  const sauver = () => {
    try {
      sessionStorage.setItem(CLE, JSON.stringify(e));
    } catch {
      // memory only
    }
  };
  const ecouteurs = new Map<string, Set<(charge: unknown) => void>>();
  const texte = (a: Record<string, unknown>, cle: string): string => {
    const v = a[cle];
    if (typeof v !== 'string') throw `invalid args \`${cle}\` for command`;
    return v;
  };
  const trouver = (userId: string) => e.caissiers.find((c) => c.userId === userId);
  const portee = (a: Record<string, unknown>) => {
    const p = (a.portee ?? {}) as { userId?: string; espace?: string };
    return `${p.userId}|${p.espace}`;
  };
  const sortir = (a: Record<string, unknown>, statut: string, numeroDefinitif: string | null) => {
    const f = e.file[portee(a)] ?? [];
    const v = f.find((x) => x.reference === texte(a, 'reference'));
    if (!v) throw 'Vente introuvable dans la file.';
    e.file[portee(a)] = f.filter((x) => x !== v);
    (e.historique[portee(a)] ??= []).push({ vente: v, statut, numeroDefinitif, majLe: new Date().toISOString() });
    return null;
  };
  const corps: Record<string, (a: Record<string, unknown>) => unknown> = {
    caissiers_lister: () => e.caissiers.map((c) => ({ userId: c.userId, nom: c.nom, aUnPin: c.pin !== null, bloque: c.essais >= 5 })),
    caissier_connecte: (a) => {
      const userId = texte(a, 'userId');
      const ancien = trouver(userId);
      e.caissiers = e.caissiers.filter((c) => c.userId !== userId);
      e.caissiers.unshift({ userId, nom: texte(a, 'nom'), pin: ancien?.pin ?? null, essais: 0 });
      return null;
    },
    caissier_definir_pin: (a) => {
      const pin = texte(a, 'pin');
      if (!/^[0-9]{4,6}$/.test(pin)) throw 'Le code PIN doit compter de 4 à 6 chiffres.';
      const c = trouver(texte(a, 'userId'));
      if (!c) throw 'Caissier inconnu sur ce poste.';
      c.pin = pin;
      c.essais = 0;
      return null;
    },
    caissier_verifier_pin: (a) => {
      const c = trouver(texte(a, 'userId'));
      const pin = texte(a, 'pin');
      if (!c) return { verdict: 'inconnu' };
      if (c.pin === null) return { verdict: 'sansPin' };
      if (c.essais >= 5) return { verdict: 'bloque' };
      if (c.pin === pin) {
        c.essais = 0;
        return { verdict: 'correct' };
      }
      c.essais += 1;
      return c.essais >= 5 ? { verdict: 'bloque' } : { verdict: 'incorrect', essaisRestants: 5 - c.essais };
    },
    caissier_oublier: (a) => {
      const userId = texte(a, 'userId');
      e.caissiers = e.caissiers.filter((c) => c.userId !== userId);
      return null;
    },
    coffre_lire: (a) => e.coffre[texte(a, 'cle')] ?? null,
    coffre_ecrire: (a) => {
      e.coffre[texte(a, 'cle')] = texte(a, 'valeur');
      return null;
    },
    coffre_effacer: (a) => {
      delete e.coffre[texte(a, 'cle')];
      return null;
    },
    instantane_enregistrer: (a) => {
      e.instantanes[`${texte(a, 'userId')}|${texte(a, 'cle')}`] = a.contenu;
      return null;
    },
    instantane_lire: (a) => e.instantanes[`${texte(a, 'userId')}|${texte(a, 'cle')}`] ?? null,
    poste_identite: () => options.identite ?? { id: '7d0c5a1e-3f2b-4c59-9a51-2f1e8d6b4c10', nom: 'Poste essai' },
    demarrage_termine: () => null,
    // The queue, as the station keeps it per scope, with its history.
    file_ajouter: (a) => {
      const f = (e.file[portee(a)] ??= []);
      const v = a.vente as Record<string, unknown>;
      if (!f.some((x) => x.reference === v.reference)) f.push(v);
      return null;
    },
    file_lire: (a) => e.file[portee(a)] ?? [],
    file_synchronisee: (a) => sortir(a, 'synchronisee', texte(a, 'numeroDefinitif')),
    file_retirer: (a) => sortir(a, 'retiree', null),
    file_consigner: (a) => {
      const v = a.vente as Record<string, unknown>;
      const f = e.file[portee(a)] ?? [];
      const i = f.findIndex((x) => x.reference === v.reference);
      if (i < 0) throw 'Vente introuvable dans la file.';
      f[i] = v;
      return null;
    },
    file_remettre_en_attente: (a) => {
      const v = (e.file[portee(a)] ?? []).find((x) => x.reference === texte(a, 'reference'));
      if (!v) throw 'Vente introuvable dans la file.';
      Object.assign(v, { statut: 'en_attente', motif: null });
      return null;
    },
    file_historique: (a) => (e.historique[portee(a)] ?? []).slice().reverse().slice(0, Number(a.limite) || 50),
    file_compter_par_espace: (a) =>
      Object.entries(e.file)
        .filter(([k, f]) => k.startsWith(`${texte(a, 'userId')}|`) && f.length > 0)
        .map(([k, f]) => [k.slice(k.indexOf('|') + 1), f.length]),
    base_etat: () => ({ durable: true, incident: null }),
    ecrans_lister: () => options.ecrans ?? [],
    afficheur_ouvrir: (a) => {
      const ecrans = options.ecrans ?? [];
      if (ecrans.length === 0) throw 'Aucun écran détecté.';
      if (a.ecran !== null && !ecrans.some((x) => x.id === a.ecran)) throw "Cet écran n'est plus branché sur le poste.";
      e.afficheurOuvert = true;
      return null;
    },
    afficheur_fermer: () => {
      e.afficheurOuvert = false;
      return null;
    },
    afficheur_ouvert: () => e.afficheurOuvert,
    imprimantes_lister: () => options.imprimantes ?? [],
    // Printing and the drawer: the call itself (kept in `appels`) is what tests look at.
    impression_reglages_lire: () => e.reglagesImpression ?? options.impression ?? {},
    impression_reglages_enregistrer: (a) => {
      const r = a.reglages as Record<string, unknown>;
      if (r.largeur !== 58 && r.largeur !== 80) throw 'Largeur de rouleau inconnue : 58 ou 80 mm.';
      e.reglagesImpression = r;
      return null;
    },
    imprimer: () => null,
    imprimer_bon: () => null,
    tiroir_ouvrir: () => null,
  };
  window.__QUILLMARK__ = {
    fenetre: options.fenetre ?? 'main',
    async invoke<T>(commande: string, args: Record<string, unknown> = {}): Promise<T> {
      e.appels.push({ commande, args });
      sauver();
      const echec = options.echecs?.[commande];
      if (echec !== undefined) throw echec;
      const f = corps[commande];
      if (!f) throw `command ${commande} not found`;
      const r = f(args);
      sauver();
      return (r ?? null) as T;
    },
    async listen<T>(evenement: string, gestionnaire: (charge: T) => void) {
      const g = gestionnaire as (charge: unknown) => void;
      let s = ecouteurs.get(evenement);
      if (!s) ecouteurs.set(evenement, (s = new Set()));
      s.add(g);
      return () => {
        ecouteurs.get(evenement)?.delete(g);
      };
    },
    async emit(fenetre: string, evenement: string, charge?: unknown) {
      e.emissions.push({ fenetre, evenement, charge: charge ?? null });
      sauver();
    },
    async version() {
      return options.version ?? '0.1.15';
    },
    async journal(niveau, message) {
      e.journal.push({ niveau, message });
      sauver();
    },
    async ouvrir(url: string) {
      e.ouverts.push(url);
      sauver();
    },
    async redemarrer() {},
    async permissionNotifications() {
      return 'granted' as const;
    },
    async notifier(titre: string, corps: string) {
      e.notifications.push({ titre, corps });
      sauver();
    },
    async liensDeLancement() {
      return options.liens ?? [];
    },
  };
  window.__DOUBLE__ = {
    etat: () => e,
    declencher(evenement, charge) {
      ecouteurs.get(evenement)?.forEach((g) => g(charge));
    },
    oublierEtat() {
      e = neuf();
      try {
        sessionStorage.removeItem(CLE);
      } catch {
        // memory only
      }
    },
  };
}
