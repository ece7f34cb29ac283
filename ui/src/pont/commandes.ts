// The station's commands as the interface sees them: one map from each command name to its named
// arguments and its JSON result. `invoke` in pont.ts is typed from this map, so a misspelt command,
// a missing argument or a misread result is a type error rather than a refusal at run time.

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

/** Values whose shape belongs to another module of the interface stay open here. */
type Json = unknown;

type Commande<A, R> = { args: A; resultat: R };
type SansArgument = Record<never, never>;

export interface Commandes {
  file_ajouter: Commande<{ portee: Portee; vente: Json }, null>;
  file_synchronisee: Commande<{ portee: Portee; reference: string; numeroDefinitif: string }, null>;
  file_consigner: Commande<{ portee: Portee; vente: Json }, null>;
  file_remettre_en_attente: Commande<{ portee: Portee; reference: string }, null>;
  file_retirer: Commande<{ portee: Portee; reference: string }, null>;
  file_historique: Commande<{ portee: Portee; limite: number }, Json[]>;
  file_compter_par_espace: Commande<{ userId: string }, [string, number][]>;
  instantane_enregistrer: Commande<{ userId: string; cle: string; contenu: Json }, null>;
  instantane_lire: Commande<{ userId: string; cle: string }, Json | null>;
  impression_reglages_lire: Commande<SansArgument, Json>;
  file_lire: Commande<{ portee: Portee }, Json[]>;
  impression_reglages_enregistrer: Commande<{ reglages: Json }, null>;
  imprimantes_lister: Commande<SansArgument, Json[]>;
  imprimer: Commande<{ document: Json }, null>;
  imprimer_bon: Commande<{ document: Json; zoneId: string }, null>;
  tiroir_ouvrir: Commande<SansArgument, null>;
  coffre_lire: Commande<{ cle: string }, string | null>;
  coffre_ecrire: Commande<{ cle: string; valeur: string }, null>;
  coffre_effacer: Commande<{ cle: string }, null>;
  caissiers_lister: Commande<SansArgument, CaissierConnu[]>;
  caissier_connecte: Commande<{ userId: string; nom: string }, null>;
  caissier_definir_pin: Commande<{ userId: string; pin: string }, null>;
  caissier_verifier_pin: Commande<{ userId: string; pin: string }, VerdictPin>;
  caissier_oublier: Commande<{ userId: string }, null>;
  journaux_exporter: Commande<SansArgument, string>;
  fichier_sauvegarde_ecrire: Commande<{ nom: string; contenu: string }, string>;
  poste_copies_etat: Commande<SansArgument, Json>;
  poste_copie_creer: Commande<SansArgument, null>;
  poste_sauvegarde_exporter: Commande<SansArgument, string>;
  poste_sauvegarde_importer: Commande<{ contenu: string }, Json>;
  ecrans_lister: Commande<SansArgument, Json[]>;
  afficheur_ouvrir: Commande<{ ecran: string | null }, null>;
  afficheur_fermer: Commande<SansArgument, null>;
  afficheur_ouvert: Commande<SansArgument, boolean>;
  demarrage_termine: Commande<SansArgument, null>;
  poste_identite: Commande<SansArgument, IdentitePoste>;
  base_etat: Commande<SansArgument, EtatBase>;
  maj_rechercher: Commande<{ delaiMs: number }, MiseAJourTrouvee | null>;
  maj_installer: Commande<{ version: string }, null>;
}

export type NomCommande = keyof Commandes;
export type ArgumentsDe<K extends NomCommande> = Commandes[K]['args'];
export type ResultatDe<K extends NomCommande> = Commandes[K]['resultat'];
