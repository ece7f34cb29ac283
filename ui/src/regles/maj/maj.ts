// Update texts and the download's progress, as the settings window and the blocked station show them.

import type { ProgressionMaj } from '../../pont/commandes';

export const MAJ_HORS_POSTE = "Les mises à jour ne s'installent que dans l'application du poste.";
export const TEXTE_REGLAGES =
  'Le poste cherche lui-même les nouvelles versions et vous les signale, mais n\'en installe jamais aucune de lui-même : choisissez un moment calme, il se ferme quelques secondes. Seul un paquet signé par Quillmark est accepté.';
export const A_JOUR = 'Le poste est à jour.';
export const AUCUNE_VERSION = 'Aucune version plus récente n\'est encore publiée. Réessayez dans quelques minutes.';

/** Bytes announced and received so far; `total` 0 while the length is unknown. */
export interface Telechargement {
  total: number;
  recu: number;
}

export const TELECHARGEMENT_VIDE: Telechargement = { total: 0, recu: 0 };

export function suivreProgression(t: Telechargement, p: ProgressionMaj): Telechargement {
  if (p.evenement === 'Started') return { total: Math.max(0, p.contentLength || 0), recu: 0 };
  if (p.evenement === 'Progress') return { ...t, recu: t.recu + Math.max(0, p.chunkLength || 0) };
  return t;
}

/** The rounded percentage, capped at 100; null while the total is unknown. */
export function pourcentage(t: Telechargement): number | null {
  if (t.total <= 0) return null;
  return Math.min(100, Math.round((t.recu / t.total) * 100));
}

export function texteTelechargement(t: Telechargement): string {
  const p = pourcentage(t);
  return p === null ? 'Téléchargement…' : `Téléchargement ${p}\u202f%`;
}

/** The blocked station's progress lines. */
export type EtapeObligatoire =
  | { etape: 'recherche' }
  | { etape: 'telechargement'; version: string; telechargement: Telechargement }
  | { etape: 'installation' };

export function texteEtapeObligatoire(e: EtapeObligatoire): string {
  switch (e.etape) {
    case 'recherche':
      return 'Recherche de la version signée…';
    case 'telechargement': {
      const p = pourcentage(e.telechargement);
      return p === null ? `Téléchargement de la version ${e.version}…` : `Téléchargement de la version ${e.version} — ${p}\u202f%`;
    }
    case 'installation':
      return 'Signature vérifiée, installation…';
  }
}

/** The confirmation's text, with the sales that wait on the station. */
export function texteConfirmation(ventesEnAttente: number): string {
  if (ventesEnAttente <= 0) return 'Le poste va se fermer puis rouvrir. Le panier en cours sera perdu.';
  const plusieurs = ventesEnAttente > 1;
  return `Le poste va se fermer puis rouvrir. ${ventesEnAttente} vente${plusieurs ? 's' : ''} en attente de synchronisation ${
    plusieurs ? 'restent' : 'reste'
  } sur la machine et ${plusieurs ? 'partiront' : 'partira'} au retour du réseau.`;
}

/** A station sentence placed inside another: no final full stop, no capital after the colon. */
function enIncise(erreur: string): string {
  const t = erreur.trim().replace(/\.$/, '');
  return /^[A-ZÀ-Ý][a-zà-ÿ]/.test(t) ? t[0]!.toLowerCase() + t.slice(1) : t;
}

export function texteEchecInstallation(erreur: string, versionActuelle: string | null): string {
  return `Installation interrompue : ${enIncise(erreur)}. Le poste reste en version ${versionActuelle ?? 'actuelle'}.`;
}

/** What a found version's notice says, signed in or not. */
export function avisVersion(version: string, connecte: boolean): { titre: string; detail: string } {
  return {
    titre: `Mise à jour ${version} disponible`,
    detail: connecte
      ? 'Installez-la à un moment calme : le poste se ferme quelques secondes.'
      : "Elle s'installe depuis Réglages du poste, une fois connecté.",
  };
}
