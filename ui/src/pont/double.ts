// A stand-in for the station's shell, behind the same contract as `window.__QUILLMARK__`: it keeps a
// roster with PINs, a vault and snapshots in memory, and records every command, event, log line and
// opened address. Its offline queue is the in-memory model of the station's (`creerFileMemoire`).
// Unit tests install it in their fake window; browser tests hand both functions to the page as the
// text of an init script (`scriptDouble`), so neither body refers to anything outside itself. Its
// state survives a page reload (session storage), as the station's does.

import { pinComplet, PIN_MAL_FORME, PIN_MAX, PIN_MIN } from '../regles/pin/pin';
import { REGLAGES_IMPRESSION_DEFAUT } from '../regles/impression/impression';
import { verifierArguments } from './arguments';
import { ARGUMENTS, type ReglagesImpression } from './commandes';
import { creerFileMemoire, etatFileVide, type EtatFile, type FileMemoire } from './fileMemoire';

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
  identite?: { id: string; nom?: string; systeme?: 'linux' | 'windows' };
  version?: string;
  liens?: string[];
  fenetre?: string;
  /** Commands that fail, with their text. */
  echecs?: Record<string, string>;
  /** Automatic copies of the local database, newest first. */
  copies?: { nom: string; octets: number }[];
  /** Monitors listed by `ecrans_lister`, and whether the display window exists at start. */
  ecrans?: { id: string; largeur: number; hauteur: number; principal: boolean; celuiDuPoste: boolean }[];
  afficheurOuvert?: boolean;
  /** Printers listed by `imprimantes_lister`. */
  imprimantes?: { nom: string; parDefaut: boolean; empechement: string | null; pilote: string; nature: string }[];
  /** The print settings the station answers (its defaults when absent). */
  impression?: Partial<ReglagesImpression>;
  /** What the updater finds (null: nothing newer), and how an installation goes: the chunks it
   *  reports after announcing `total` bytes (0: unknown), or the text it fails with. */
  maj?: { version: string; notes: string; date: string } | null;
  installation?: { total: number; morceaux: number[]; echec?: string };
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
  /** Files written into the backup folder, by full path. */
  fichiers: Record<string, string>;
  copies: { nom: string; octets: number }[];
  afficheurOuvert: boolean;
  reglagesImpression: ReglagesImpression | null;
  /** The offline queue, every scope and state together, as the station's table holds it. */
  file: EtatFile;
  /** Restarts asked by the page (the page itself is not reloaded). */
  redemarrages: number;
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

/** The station's rules the double follows, owned elsewhere; browser pages receive them as an
 * argument, since the init script carries no imports. */
export interface OutilsDouble {
  creerFileMemoire: typeof creerFileMemoire;
  etatFileVide: typeof etatFileVide;
  verifierArguments: typeof verifierArguments;
  pinComplet: typeof pinComplet;
  /** Each command's argument types, as the command map has them. */
  arguments: Record<string, Record<string, string>>;
  pin: { min: number; max: number; malForme: string };
  reglagesDefaut: ReglagesImpression;
}

const OUTILS: OutilsDouble = {
  creerFileMemoire,
  etatFileVide,
  verifierArguments,
  pinComplet,
  arguments: ARGUMENTS,
  pin: { min: PIN_MIN, max: PIN_MAX, malForme: PIN_MAL_FORME },
  reglagesDefaut: REGLAGES_IMPRESSION_DEFAUT,
};

/** Installs the double in this window. */
export function installerCoquilleDouble(options: OptionsDouble, outils: OutilsDouble = OUTILS): void {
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
    fichiers: {},
    copies: [...(options.copies ?? [])],
    afficheurOuvert: options.afficheurOuvert ?? false,
    reglagesImpression: null,
    file: outils.etatFileVide(),
    redemarrages: 0,
  });
  let e: EtatDouble = etat ? { ...neuf(), ...etat } : neuf();
  const file: FileMemoire = outils.creerFileMemoire(() => e.file);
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
      if (!outils.pinComplet(pin, outils.pin.min, outils.pin.max)) throw outils.pin.malForme;
      const c = trouver(texte(a, 'userId'));
      if (!c) throw "Caissier inconnu de ce poste : connectez-vous d'abord.";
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
    poste_identite: () => options.identite ?? { id: '7d0c5a1e-3f2b-4c59-9a51-2f1e8d6b4c10', nom: 'Poste essai', systeme: 'linux' },
    demarrage_termine: () => null,
    // The queue, as the station keeps it.
    file_ajouter: (a) => file.file_ajouter(a as never),
    file_lire: (a) => file.file_lire(a as never),
    file_apercu: (a) => file.file_apercu(a as never),
    file_synchronisee: (a) => file.file_synchronisee(a as never),
    file_retirer: (a) => file.file_retirer(a as never),
    file_consigner: (a) => file.file_consigner(a as never),
    file_remettre_en_attente: (a) => file.file_remettre_en_attente(a as never),
    file_historique: (a) => file.file_historique(a as never),
    file_compter_par_espace: (a) => file.file_compter_par_espace(a as never),
    base_etat: () => ({ durable: true, incident: null }),
    // The backup folder: the writer's name rules and its numbering of an existing name.
    fichier_sauvegarde_ecrire: (a) => {
      const nom = texte(a, 'nom');
      const contenu = texte(a, 'contenu');
      if (!nom.endsWith('.json')) throw 'nom de fichier refusé (extension .json attendue)';
      const tige = nom.slice(0, -'.json'.length);
      if (!/^[A-Za-z0-9_-]{1,80}$/.test(tige)) throw 'nom de fichier refusé';
      const dossier = '/home/caisse/Téléchargements';
      let chemin = `${dossier}/${nom}`;
      for (let n = 2; chemin in e.fichiers; n++) chemin = `${dossier}/${tige}-${n}.json`;
      e.fichiers[chemin] = contenu;
      return chemin;
    },
    poste_copies_etat: () => ({ dossier: '/home/caisse/.local/share/quillmark-poste/copies', copies: e.copies }),
    poste_copie_creer: () => {
      const t = new Date().toISOString().replace(/[-:]/g, '');
      const nom = `poste-${t.slice(0, 8)}-${t.slice(9, 15)}.sqlite3`;
      if (!e.copies.some((c) => c.nom === nom)) e.copies = [{ nom, octets: 98304 }, ...e.copies].slice(0, 6);
      return null;
    },
    // The station backup carries the waiting and refused sales of every scope and the print settings.
    poste_sauvegarde_exporter: () => {
      const t = new Date().toISOString().replace(/[-:]/g, '');
      const chemin = `/home/caisse/Téléchargements/quillmark-poste-${t.slice(0, 8)}-${t.slice(9, 15)}.json`;
      const ventes = file.enAttente().map((l) => ({ espace: l.espace, statut: l.statut, userId: l.userId, vente: l.vente }));
      const reglages = e.reglagesImpression ? { impression: e.reglagesImpression } : {};
      e.fichiers[chemin] = JSON.stringify({ exporteLe: t.slice(0, 15), format: 'quillmark-poste', poste: '0.1.15', reglages, ventes, version: 1 }, null, 2);
      return chemin;
    },
    poste_sauvegarde_importer: (a) => {
      let d: { format?: unknown; version?: unknown; ventes?: unknown; reglages?: { impression?: unknown } };
      try {
        d = JSON.parse(texte(a, 'contenu'));
      } catch {
        throw "Ce fichier n'est pas une sauvegarde de poste lisible.";
      }
      if (typeof d !== 'object' || d === null || d.format !== 'quillmark-poste') {
        throw "Ce fichier n'est pas une sauvegarde de poste Quillmark. Une sauvegarde de l'espace se restaure dans « Sauvegarder ou restaurer l'espace ».";
      }
      if (d.version !== 1) throw 'Version de sauvegarde de poste inconnue : mettez ce poste à jour.';
      if (!Array.isArray(d.ventes)) throw 'Sauvegarde de poste incomplète : ventes absentes.';
      // All or nothing, as the station's transaction.
      const lues = d.ventes.map((x: { userId?: unknown; espace?: unknown; vente?: { reference?: unknown } }, i: number) => {
        if (typeof x?.userId !== 'string' || typeof x.espace !== 'string' || typeof x.vente?.reference !== 'string') {
          throw `Vente n°${i + 1} du fichier illisible : import annulé.`;
        }
        return { portee: { userId: x.userId, espace: x.espace }, vente: { ...x.vente, statut: 'en_attente' } };
      });
      let ajoutees = 0;
      let connues = 0;
      const avant = JSON.stringify(e.file);
      lues.forEach(({ portee, vente }, i) => {
        if (file.connue(vente.reference as string)) connues += 1;
        else {
          try {
            file.file_ajouter({ portee, vente } as never);
          } catch (raison) {
            e.file = JSON.parse(avant) as EtatFile;
            throw `Vente n°${i + 1} du fichier illisible : import annulé. (${(raison as Error).message})`;
          }
          ajoutees += 1;
        }
      });
      const impression = d.reglages?.impression;
      const repris = impression !== undefined && e.reglagesImpression === null;
      if (repris) e.reglagesImpression = impression as ReglagesImpression;
      return { ventesAjoutees: ajoutees, ventesDejaConnues: connues, reglagesRepris: repris, reglagesIgnores: impression !== undefined && !repris };
    },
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
    // The station answers its defaults, with no printer chosen, until settings are saved.
    impression_reglages_lire: (): ReglagesImpression =>
      e.reglagesImpression ?? { ...outils.reglagesDefaut, routesBons: [], ...options.impression },
    impression_reglages_enregistrer: (a) => {
      const r = a.reglages as ReglagesImpression;
      if (r.largeur !== 58 && r.largeur !== 80) throw 'Largeur de rouleau inconnue : 58 ou 80 mm.';
      e.reglagesImpression = r;
      return null;
    },
    imprimer: () => null,
    imprimer_bon: () => null,
    tiroir_ouvrir: () => null,
    // The updater: what it finds, then the download's events before the answer.
    maj_rechercher: () => options.maj ?? null,
    maj_installer: (a) => {
      const i = options.installation ?? { total: 0, morceaux: [] };
      if (!options.maj || options.maj.version !== texte(a, 'version')) throw `La version ${texte(a, 'version')} n'est plus proposée.`;
      const envoyer = (charge: unknown) => ecouteurs.get('maj://progression')?.forEach((g) => g(charge));
      envoyer({ evenement: 'Started', contentLength: i.total });
      for (const m of i.morceaux) envoyer({ evenement: 'Progress', chunkLength: m });
      if (i.echec !== undefined) throw i.echec;
      envoyer({ evenement: 'Finished' });
      return null;
    },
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
      outils.verifierArguments(outils.arguments[commande] ?? {}, commande, args);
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
    async redemarrer() {
      e.redemarrages += 1;
      sauver();
    },
    async permissionNotifications() {
      return 'granted' as const;
    },
    async notifier(titre: string, corps: string) {
      if (options.echecs?.notifier) throw new Error(options.echecs.notifier);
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

/** The text of an init script that installs the double in a browser page, queue model included. */
export function scriptDouble(options: OptionsDouble): string {
  const donnees = (cle: keyof OutilsDouble) => `${cle}: ${JSON.stringify(OUTILS[cle])}`;
  const fonction = (cle: keyof OutilsDouble) => `${cle}: ${(OUTILS[cle] as (...a: never[]) => unknown).toString()}`;
  const outils = [
    fonction('creerFileMemoire'),
    fonction('etatFileVide'),
    fonction('verifierArguments'),
    fonction('pinComplet'),
    donnees('arguments'),
    donnees('pin'),
    donnees('reglagesDefaut'),
  ];
  return `(${installerCoquilleDouble.toString()})(${JSON.stringify(options)}, { ${outils.join(', ')} });`;
}
