// The offline sales queue kept in memory, with the station's rules: the same checks in the same
// order, the same French sentences, the same guarded moves between states. The page outside the
// shell keeps its queue here, and the shell double answers the queue commands from it, so both
// behave as the station does (the shared table of cases in tests/donnees/file_cas.json is run
// against the station, this model and the double).
//
//   (no row) --file_ajouter--> en_attente <--file_consigner--> refusee --file_retirer--> retiree
//                                  |      <--file_remettre_en_attente--   |
//                                  +--file_synchronisee--> synchronisee <-+
//
// Every move needs the row's userId and espace to equal the Portee given; a move that finds no row
// in an allowed state changes nothing and answers null, except file_retirer, which fails.
//
// The shell double is handed to browser pages as the text of a function, so this function refers
// to nothing outside itself: its helpers live inside it, and the state is a plain JSON object that
// the caller may keep (the double saves it in session storage).

import type { ArgumentsDe, HistoriqueVente, NomCommande, ResultatDe } from './commandes';

export type StatutFile = 'en_attente' | 'refusee' | 'synchronisee' | 'retiree';

/** One queued sale, as the station's row holds it. */
export interface LigneFile {
  reference: string;
  userId: string;
  espace: string;
  creeLe: string;
  statut: StatutFile;
  numeroDefinitif: string | null;
  vente: Record<string, unknown>;
  enregistreeLe: string;
  majLe: string;
  /** Order of insertion and of last change, which break ties between equal time stamps. */
  rang: number;
  changement: number;
}

export interface EtatFile {
  lignes: LigneFile[];
  compteur: number;
}

export type CommandeFile =
  | 'file_ajouter'
  | 'file_consigner'
  | 'file_synchronisee'
  | 'file_remettre_en_attente'
  | 'file_retirer'
  | 'file_lire'
  | 'file_apercu'
  | 'file_historique'
  | 'file_compter_par_espace';

export type CommandesFile = { [K in CommandeFile & NomCommande]: (args: ArgumentsDe<K>) => ResultatDe<K> };

export interface FileMemoire extends CommandesFile {
  /** The pending sales of every scope, oldest first (the station backup carries them). */
  enAttente(): LigneFile[];
  /** Whether the reference is anywhere in the queue, whatever its scope or state. */
  connue(reference: string): boolean;
}

export const etatFileVide = (): EtatFile => ({ lignes: [], compteur: 0 });

/**
 * The queue on `etat()` (read at every call, so the caller may replace it). `maintenant` gives the
 * time stamps, in the station's form (UTC, milliseconds, final Z).
 */
export function creerFileMemoire(etat: () => EtatFile, maintenant: () => string = () => new Date().toISOString()): FileMemoire {
  const TAILLE_MAX_VENTE = 262144;
  const TAILLE_MAX_CREE_LE = 40;
  const TAILLE_MAX_NUMERO = 64;
  const LIMITE_MAX_HISTORIQUE = 200;
  const LIMITE_MAX_APERCU = 200;
  const UUID = /^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$/;
  const REFERENCE = /^[A-Za-z0-9-]{1,100}$/;
  const EN_FILE: readonly string[] = ['en_attente', 'refusee'];

  const echec = (message: string): never => {
    throw new Error(message);
  };
  const octets = (texte: string) => new TextEncoder().encode(texte).length;
  const estObjet = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

  // The arguments' shapes are the conversion's (arguments.ts), checked before any body runs.
  const porteeVerifiee = (p: { userId: string; espace: string }) => {
    if (!UUID.test(p.userId)) echec('Portée invalide : identifiant de personne attendu.');
    if (p.espace !== 'personnel' && !UUID.test(p.espace)) echec('Portée invalide : espace attendu.');
    return { userId: p.userId, espace: p.espace };
  };
  const referenceVerifiee = (reference: string) => {
    if (!REFERENCE.test(reference)) echec('Référence de vente invalide.');
    return reference;
  };
  const venteVerifiee = (vente: unknown) => {
    if (!estObjet(vente)) return echec('Vente invalide : objet attendu.');
    if (typeof vente.reference !== 'string') echec('Vente invalide : référence absente.');
    const reference = referenceVerifiee(vente.reference as string);
    if (typeof vente.creeLe !== 'string') echec("Vente invalide : date d'encaissement absente.");
    const creeLe = vente.creeLe as string;
    if (octets(creeLe) > TAILLE_MAX_CREE_LE) echec("Vente invalide : date d'encaissement illisible.");
    if (typeof vente.statut !== 'string') echec('Vente invalide : statut absent.');
    const statut = vente.statut as string;
    if (!EN_FILE.includes(statut)) echec('Vente invalide : statut de file inconnu.');
    if (!Array.isArray(vente.lignes) || vente.lignes.length === 0) echec('Vente invalide : aucune ligne.');
    const texte = JSON.stringify(vente);
    if (octets(texte) > TAILLE_MAX_VENTE) echec('Vente invalide : taille excessive.');
    // The stored copy, as the station reads its JSON text back.
    const copie = JSON.parse(texte) as Record<string, unknown>;
    return { reference, creeLe, statut: statut as 'en_attente' | 'refusee', copie };
  };

  const ligneDe = (portee: { userId: string; espace: string }, reference: string, statuts: readonly string[]) =>
    etat().lignes.find(
      (l) => l.reference === reference && l.userId === portee.userId && l.espace === portee.espace && statuts.includes(l.statut),
    );
  const changer = (l: LigneFile, statut: StatutFile) => {
    const e = etat();
    l.statut = statut;
    l.majLe = maintenant();
    l.changement = ++e.compteur;
  };
  const copie = <T>(v: T): T => JSON.parse(JSON.stringify(v)) as T;

  return {
    file_ajouter(args) {
      const portee = porteeVerifiee(args.portee);
      const v = venteVerifiee(args.vente);
      if (v.statut !== 'en_attente') echec('Une vente entre en file en attente.');
      const e = etat();
      // The reference is unique across the whole station, whatever the scope.
      if (e.lignes.some((l) => l.reference === v.reference)) return null;
      const t = maintenant();
      const rang = ++e.compteur;
      e.lignes.push({
        reference: v.reference,
        userId: portee.userId,
        espace: portee.espace,
        creeLe: v.creeLe,
        statut: 'en_attente',
        numeroDefinitif: null,
        vente: v.copie,
        enregistreeLe: t,
        majLe: t,
        rang,
        changement: rang,
      });
      return null;
    },
    file_consigner(args) {
      const portee = porteeVerifiee(args.portee);
      const v = venteVerifiee(args.vente);
      const l = ligneDe(portee, v.reference, EN_FILE);
      if (l) {
        l.vente = v.copie;
        changer(l, v.statut);
      }
      return null;
    },
    file_synchronisee(args) {
      const portee = porteeVerifiee(args.portee);
      const reference = referenceVerifiee(args.reference);
      const numero = args.numeroDefinitif;
      if (numero === '' || octets(numero) > TAILLE_MAX_NUMERO) echec('Numéro définitif invalide.');
      const l = ligneDe(portee, reference, EN_FILE);
      if (l) {
        l.numeroDefinitif = numero;
        changer(l, 'synchronisee');
      }
      return null;
    },
    file_remettre_en_attente(args) {
      const portee = porteeVerifiee(args.portee);
      const reference = referenceVerifiee(args.reference);
      const l = ligneDe(portee, reference, ['refusee']);
      if (l) {
        l.vente = { ...l.vente, statut: 'en_attente', motif: null };
        changer(l, 'en_attente');
      }
      return null;
    },
    file_retirer(args) {
      const portee = porteeVerifiee(args.portee);
      const reference = referenceVerifiee(args.reference);
      const l = ligneDe(portee, reference, ['refusee']);
      if (!l) return echec('Seule une vente refusée peut être retirée de la file.');
      changer(l, 'retiree');
      return null;
    },
    // Oldest first: the replay sends sales in the order they were cashed.
    file_lire(args) {
      const portee = porteeVerifiee(args.portee);
      return etat()
        .lignes.filter((l) => l.userId === portee.userId && l.espace === portee.espace && EN_FILE.includes(l.statut))
        .sort((a, b) => (a.creeLe < b.creeLe ? -1 : a.creeLe > b.creeLe ? 1 : a.rang - b.rang))
        .map((l) => copie(l.vente)) as unknown as ResultatDe<'file_lire'>;
    },
    // The counts by state and the oldest of each state (refused first), at most `limite` of each.
    file_apercu(args) {
      const portee = porteeVerifiee(args.portee);
      const limite = args.limite;
      const de = (statut: StatutFile) =>
        etat()
          .lignes.filter((l) => l.userId === portee.userId && l.espace === portee.espace && l.statut === statut)
          .sort((a, b) => (a.creeLe < b.creeLe ? -1 : a.creeLe > b.creeLe ? 1 : a.rang - b.rang));
      const refusees = de('refusee');
      const enAttente = de('en_attente');
      const n = Math.min(limite, LIMITE_MAX_APERCU);
      return {
        enAttente: enAttente.length,
        refusees: refusees.length,
        ventes: [...refusees.slice(0, n), ...enAttente.slice(0, n)].map((l) => copie(l.vente)),
      } as unknown as ResultatDe<'file_apercu'>;
    },
    // Newest first, at most `limite` and never more than 200.
    file_historique(args) {
      const portee = porteeVerifiee(args.portee);
      const limite = args.limite;
      return etat()
        .lignes.filter(
          (l) => l.userId === portee.userId && l.espace === portee.espace && (l.statut === 'synchronisee' || l.statut === 'retiree'),
        )
        .sort((a, b) => (a.majLe < b.majLe ? 1 : a.majLe > b.majLe ? -1 : b.changement - a.changement))
        .slice(0, Math.min(limite, LIMITE_MAX_HISTORIQUE))
        .map(
          (l): HistoriqueVente => ({
            vente: copie(l.vente) as unknown as HistoriqueVente['vente'],
            statut: l.statut as HistoriqueVente['statut'],
            numeroDefinitif: l.numeroDefinitif,
            majLe: l.majLe,
          }),
        );
    },
    file_compter_par_espace(args) {
      const userId = args.userId;
      if (!UUID.test(userId)) echec('Portée invalide : identifiant de personne attendu.');
      const comptes = new Map<string, number>();
      for (const l of etat().lignes) {
        if (l.userId === userId && EN_FILE.includes(l.statut)) comptes.set(l.espace, (comptes.get(l.espace) ?? 0) + 1);
      }
      return [...comptes.entries()].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
    },
    enAttente() {
      return etat()
        .lignes.filter((l) => EN_FILE.includes(l.statut))
        .sort((a, b) => a.rang - b.rang)
        .map(copie);
    },
    connue(reference) {
      return etat().lignes.some((l) => l.reference === reference);
    },
  };
}
