// The set-up checklist banner of the home screen: what is stored, its items, and its texts.

import { dureeOuverture } from './progression';

export interface MiseEnService {
  /** "org:{id}" or "perso:{user id}". */
  espace: string;
  debut: number;
  fin: number;
  masquee: boolean;
  /** Reopened from the settings: it shows even with everything done, until hidden. */
  rouverte?: boolean;
}

export const CLE_MISE_EN_SERVICE = 'quillmark-poste:mise-en-service';

export function cleEspaceMiseEnService(e: { kind: 'org'; organizationId: string } | { kind: 'personal'; userId: string }): string {
  return e.kind === 'org' ? `org:${e.organizationId}` : `perso:${e.userId}`;
}

export function lireMiseEnService(texte: string | null): MiseEnService | null {
  try {
    const o = texte === null ? null : (JSON.parse(texte) as Record<string, unknown>);
    if (!o || typeof o.espace !== 'string' || typeof o.debut !== 'number' || typeof o.fin !== 'number') return null;
    return { espace: o.espace, debut: o.debut, fin: o.fin, masquee: o.masquee === true, ...(o.rouverte === true ? { rouverte: true } : {}) };
  } catch {
    return null;
  }
}

export type IdElement = 'comptoir' | 'imprimante' | 'pin' | 'bons' | 'ecran' | 'equipe';

export interface Element {
  id: IdElement;
  libelle: string;
  fait: boolean;
}

export interface EtatPoste {
  /** Active products, or null when unknown. */
  produitsActifs: number | null;
  imprimanteEtTiroir: boolean;
  /** Whether the user has a PIN here; null when the roster cannot be read. */
  pin: boolean | null;
  restauration: boolean;
  zonesRoutees: boolean;
  secondEcran: boolean;
  ecranConfirme: boolean;
  /** Organisation owners and admins see the team item. */
  gereEquipe: boolean;
  invitations: number | null;
}

export function elements(e: EtatPoste): Element[] {
  const garni = (e.produitsActifs ?? 0) >= 5;
  const liste: Element[] = [
    { id: 'comptoir', libelle: garni ? 'Comptoir garni' : 'Compléter le comptoir', fait: garni },
    { id: 'imprimante', libelle: 'Imprimante et tiroir', fait: e.imprimanteEtTiroir },
    { id: 'pin', libelle: 'Votre code', fait: e.pin !== false },
  ];
  if (e.restauration) liste.push({ id: 'bons', libelle: 'Bons de préparation', fait: e.zonesRoutees });
  if (e.secondEcran) liste.push({ id: 'ecran', libelle: 'Écran client', fait: e.ecranConfirme });
  if (e.gereEquipe) {
    const invitee = (e.invitations ?? 0) > 0;
    liste.push({ id: 'equipe', libelle: invitee ? 'Équipe invitée' : 'Inviter votre équipe', fait: invitee });
  }
  return liste;
}

export function textePret(liste: readonly Element[]): string {
  return `Votre poste est prêt à ${liste.filter((x) => x.fait).length} sur ${liste.length}`;
}

export const texteOuvertEn = (m: Pick<MiseEnService, 'debut' | 'fin'>) => `Ouvert en ${dureeOuverture(m.fin - m.debut)}`;

/** The banner shows for its workspace, while not hidden and while an item is open, or once reopened. */
export function banniereVisible(m: MiseEnService | null, cleEspace: string | null, liste: readonly Element[]): boolean {
  return !!m && m.espace === cleEspace && !m.masquee && (m.rouverte === true || liste.some((x) => !x.fait));
}
