// The station's commands as the interface sees them: one map from each command name to its named
// arguments, with the station's names of their types, and its JSON result. `invoke` in pont.ts is
// typed from this map, so a misspelt command, a missing argument or a misread result is a type
// error rather than a refusal at run time. The
// records that cross the bridge (the queued sale, the ticket document, the print settings) are the
// rules' own types, so the commands, the page and the shell double share one shape.

import type { Document } from '../regles/impression/document';
import type { ReglagesImpression } from '../regles/impression/impression';
import type { VenteEnFile } from '../regles/vente/vente';

export type { Document, ReglagesImpression, VenteEnFile };

export interface Portee {
  userId: string;
  espace: string;
}

export interface CaissierConnu {
  userId: string;
  nom: string;
  aUnPin: boolean;
  bloque: boolean;
}

export type VerdictPin =
  | { verdict: 'correct' }
  | { verdict: 'incorrect'; essaisRestants: number }
  | { verdict: 'bloque' }
  | { verdict: 'sansPin' }
  | { verdict: 'inconnu' };

export interface IdentitePoste {
  id: string;
  nom?: string | null;
  /** The system the station runs on. */
  systeme?: 'linux' | 'windows';
}

export interface EtatBase {
  durable: boolean;
  incident: string | null;
}

/** A newer version found by the station's updater. */
export interface MiseAJourTrouvee {
  version: string;
  notes: string;
  date: string;
}

/** The updater's progress, sent to the till window as EVENEMENT_PROGRESSION_MAJ during `maj_installer`. */
export type ProgressionMaj =
  | { evenement: 'Started'; contentLength: number }
  | { evenement: 'Progress'; chunkLength: number }
  | { evenement: 'Finished' };

export const EVENEMENT_PROGRESSION_MAJ = 'maj://progression';

/** One sale that left the queue (`file_historique`), newest first. */
export interface HistoriqueVente {
  vente: VenteEnFile;
  statut: 'synchronisee' | 'retiree';
  numeroDefinitif: string | null;
  majLe: string;
}

/** Values whose shape belongs to another module of the interface stay open here. */
type Json = unknown;

/** What the page reads of a scope's queue on each refresh: the counts by state and the oldest
 * sales of each state, at most `limite` of each (the station never answers more than 200). */
export interface ApercuFile {
  enAttente: number;
  refusees: number;
  ventes: VenteEnFile[];
}

/** The station's names of its argument types (src/commandes/arguments.hpp and the records' own
 * modules), and what a value of each is on this side. */
export interface TypesArgument {
  string: string;
  'string or null': string | null;
  u32: number;
  'any value': Json;
  Portee: Portee;
  VenteEnFile: VenteEnFile;
  Document: Document;
  ReglagesImpression: ReglagesImpression;
}
export type NomType = keyof TypesArgument;

/** One command: its arguments by key with the station's type names, and (as a type only) its result. */
const commande =
  <R>() =>
  <const A extends Record<string, NomType>>(args: A): { args: A; resultat: R } => ({ args, resultat: undefined as R });
const rien = <const A extends Record<string, NomType>>(args: A) => commande<null>()(args);

/**
 * The commands, argument by argument as the station's table has them; the interface's tests compare
 * this map with tests/donnees/commandes.json, which the station's tests compare with the table.
 */
export const COMMANDES = {
  file_ajouter: rien({ portee: 'Portee', vente: 'VenteEnFile' }),
  file_synchronisee: rien({ portee: 'Portee', reference: 'string', numeroDefinitif: 'string' }),
  file_consigner: rien({ portee: 'Portee', vente: 'VenteEnFile' }),
  file_remettre_en_attente: rien({ portee: 'Portee', reference: 'string' }),
  file_retirer: rien({ portee: 'Portee', reference: 'string' }),
  file_historique: commande<HistoriqueVente[]>()({ portee: 'Portee', limite: 'u32' }),
  file_compter_par_espace: commande<[string, number][]>()({ userId: 'string' }),
  instantane_enregistrer: rien({ userId: 'string', cle: 'string', contenu: 'any value' }),
  instantane_lire: commande<Json | null>()({ userId: 'string', cle: 'string' }),
  impression_reglages_lire: commande<ReglagesImpression>()({}),
  file_lire: commande<VenteEnFile[]>()({ portee: 'Portee' }),
  file_apercu: commande<ApercuFile>()({ portee: 'Portee', limite: 'u32' }),
  impression_reglages_enregistrer: rien({ reglages: 'ReglagesImpression' }),
  imprimantes_lister: commande<Json[]>()({}),
  imprimer: rien({ document: 'Document' }),
  imprimer_bon: rien({ document: 'Document', zoneId: 'string' }),
  tiroir_ouvrir: rien({}),
  coffre_lire: commande<string | null>()({ cle: 'string' }),
  coffre_ecrire: rien({ cle: 'string', valeur: 'string' }),
  coffre_effacer: rien({ cle: 'string' }),
  caissiers_lister: commande<CaissierConnu[]>()({}),
  caissier_connecte: rien({ userId: 'string', nom: 'string' }),
  caissier_definir_pin: rien({ userId: 'string', pin: 'string' }),
  caissier_verifier_pin: commande<VerdictPin>()({ userId: 'string', pin: 'string' }),
  caissier_oublier: rien({ userId: 'string' }),
  journaux_exporter: commande<string>()({}),
  fichier_sauvegarde_ecrire: commande<string>()({ nom: 'string', contenu: 'string' }),
  poste_copies_etat: commande<Json>()({}),
  poste_copie_creer: rien({}),
  poste_sauvegarde_exporter: commande<string>()({}),
  poste_sauvegarde_importer: commande<Json>()({ contenu: 'string' }),
  ecrans_lister: commande<Json[]>()({}),
  afficheur_ouvrir: rien({ ecran: 'string or null' }),
  afficheur_fermer: rien({}),
  afficheur_ouvert: commande<boolean>()({}),
  demarrage_termine: rien({}),
  poste_identite: commande<IdentitePoste>()({}),
  base_etat: commande<EtatBase>()({}),
  maj_rechercher: commande<MiseAJourTrouvee | null>()({ delaiMs: 'u32' }),
  maj_installer: rien({ version: 'string' }),
};

type Table = typeof COMMANDES;

/** Each command's argument types by key, for the stand-ins' conversion (arguments.ts). */
export const ARGUMENTS: Record<string, Record<string, NomType>> = Object.fromEntries(
  Object.entries(COMMANDES).map(([nom, c]) => [nom, c.args as Record<string, NomType>]),
);

export type Commandes = {
  [K in keyof Table]: {
    args: { -readonly [A in keyof Table[K]['args']]: TypesArgument[Table[K]['args'][A] & NomType] };
    resultat: Table[K]['resultat'];
  };
};

export type NomCommande = keyof Commandes;
export type ArgumentsDe<K extends NomCommande> = Commandes[K]['args'];
export type ResultatDe<K extends NomCommande> = Commandes[K]['resultat'];
