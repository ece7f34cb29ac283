// The station a till opened in an ordinary browser gets: no machine behind the page. The queue
// lives in memory with the station's own rules for as long as the page lives (no history), the
// session vault is the browser's local storage, the print settings are the defaults (printing goes
// through the browser's dialog), lists of printers, monitors and cashiers are empty, events and
// logs go nowhere, and every feature that needs the machine refuses with its sentence.

import { effacerLocal, ecrireLocal, lireLocal } from '../commun/stockage';
import { REGLAGES_IMPRESSION_DEFAUT } from '../regles/impression/impression';
import { MAJ_HORS_POSTE } from '../regles/maj/maj';
import type { VenteEnFile } from '../regles/vente/vente';
import { verifierArguments } from './arguments';
import { ARGUMENTS, type ArgumentsDe, type EtatBase, type NomCommande, type ResultatDe } from './commandes';
import { creerFileMemoire, etatFileVide } from './fileMemoire';
import { enErreur, type Station } from './station';

export const HORS_COQUILLE = "Cette fonction n'existe que dans l'application du poste.";
export const JOURNAUX_HORS_POSTE = "Les journaux n'existent que dans l'application du poste.";
export const FICHIER_HORS_POSTE = "Le fichier ne s'écrit que depuis l'application du poste.";
export const POSTE_HORS_POSTE = "La sauvegarde du poste n'existe que dans l'application du poste.";
export const AFFICHEUR_HORS_POSTE = "L'écran client n'existe que dans le poste installé.";
export const REGLAGE_HORS_POSTE = "Réglage impossible hors de l'application du poste.";

export const BASE_HORS_POSTE: EtatBase = {
  durable: false,
  incident: "Poste lancé hors de l'application : les ventes hors ligne ne survivront pas à un rechargement.",
};

let etatMemoire = etatFileVide();
const memoire = creerFileMemoire(() => etatMemoire);

/** The sales kept by the page, all scopes together (tests). */
export function ventesEnMemoire(): readonly VenteEnFile[] {
  return memoire.enAttente().map((l) => l.vente as unknown as VenteEnFile);
}

/** Forgets the sales kept by the page, as a new page would (tests). */
export function viderFileMemoire(): void {
  etatMemoire = etatFileVide();
}

const refus = (texte: string) => (): never => {
  throw new Error(texte);
};

type Reponses = { [K in NomCommande]?: (args: ArgumentsDe<K>) => ResultatDe<K> };

const reponses: Reponses = {
  file_ajouter: (a) => memoire.file_ajouter(a),
  file_lire: (a) => memoire.file_lire(a),
  file_apercu: (a) => memoire.file_apercu(a),
  file_synchronisee: (a) => memoire.file_synchronisee(a),
  file_consigner: (a) => memoire.file_consigner(a),
  file_remettre_en_attente: (a) => memoire.file_remettre_en_attente(a),
  file_retirer: (a) => memoire.file_retirer(a),
  file_compter_par_espace: (a) => memoire.file_compter_par_espace(a),
  file_historique: () => [],
  base_etat: () => BASE_HORS_POSTE,
  instantane_lire: () => null,
  instantane_enregistrer: () => null,
  coffre_lire: ({ cle }) => lireLocal(cle),
  coffre_ecrire: ({ cle, valeur }) => {
    ecrireLocal(cle, valeur);
    return null;
  },
  coffre_effacer: ({ cle }) => {
    effacerLocal(cle);
    return null;
  },
  caissiers_lister: () => [],
  caissier_connecte: () => null,
  caissier_oublier: () => null,
  impression_reglages_lire: () => ({ ...REGLAGES_IMPRESSION_DEFAUT, routesBons: [] }),
  impression_reglages_enregistrer: refus(REGLAGE_HORS_POSTE),
  imprimantes_lister: () => [],
  ecrans_lister: () => [],
  afficheur_ouvrir: refus(AFFICHEUR_HORS_POSTE),
  afficheur_fermer: () => null,
  afficheur_ouvert: () => false,
  demarrage_termine: () => null,
  journaux_exporter: refus(JOURNAUX_HORS_POSTE),
  fichier_sauvegarde_ecrire: refus(FICHIER_HORS_POSTE),
  poste_copies_etat: refus(POSTE_HORS_POSTE),
  poste_copie_creer: refus(POSTE_HORS_POSTE),
  poste_sauvegarde_exporter: refus(POSTE_HORS_POSTE),
  poste_sauvegarde_importer: refus(POSTE_HORS_POSTE),
  maj_rechercher: refus(MAJ_HORS_POSTE),
  maj_installer: refus(MAJ_HORS_POSTE),
};

export function stationNavigateur(): Station {
  return {
    capacites: { imprimante: false, afficheur: false, caissiers: false, machine: false, majs: false, liens: false },
    fenetre: null,
    async invoke(commande, ...args) {
      const reponse = reponses[commande] as ((a: unknown) => unknown) | undefined;
      try {
        // Converted first, as the station does before any body, whether a body answers here or not.
        verifierArguments(ARGUMENTS[commande] ?? {}, commande, args[0] ?? {});
        if (!reponse) throw new Error(HORS_COQUILLE);
        return reponse(args[0] ?? {}) as never;
      } catch (e) {
        throw enErreur(e);
      }
    },
    ecouter: async () => () => {},
    emettre: async () => {},
    version: async () => null,
    journal: () => {},
    async ouvrir(url) {
      window.open(url, '_blank', 'noopener,noreferrer');
    },
    async redemarrer() {
      window.location.reload();
    },
    async permissionNotifications() {
      if (typeof Notification === 'undefined') return 'denied';
      if (Notification.permission === 'granted') return 'granted';
      if (Notification.permission === 'denied') return 'denied';
      try {
        return (await Notification.requestPermission()) === 'granted' ? 'granted' : 'denied';
      } catch {
        return 'denied';
      }
    },
    async notifier(titre, corps) {
      try {
        if (typeof Notification === 'undefined' || Notification.permission !== 'granted') return 'Les notifications ne sont pas permises.';
        new Notification(titre, { body: corps });
        return null;
      } catch (e) {
        return e instanceof Error ? e.message : String(e);
      }
    },
    liensDeLancement: async () => [],
  };
}
