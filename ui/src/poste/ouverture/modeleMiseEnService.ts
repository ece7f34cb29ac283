// The set-up checklist of the home screen: what the wizard stored, the state of each item read
// from the service, the station and the hardware checks, hiding and reopening, and the wizard's
// sections opened again from the banner.

import { signal } from '@preact/signals';
import { ecrireLocal, lireLocal } from '../../commun/stockage';
import { capacites } from '../../pont/pont';
import { CLE_MATERIEL, imprimanteConfirmee, lireMateriel, tiroirRegle } from '../../regles/ouverture/materiel';
import { CLE_MISE_EN_SERVICE, cleEspaceMiseEnService, elements, lireMiseEnService, type EtatPoste, type MiseEnService } from '../../regles/ouverture/miseEnService';
import { compterInvitations, compterProduitsActifs } from '../donnees/ouverture';
import { lireZonesPreparation } from '../donnees/zones';
import { lireReglagesCaisse } from '../donnees/reglagesCaisse';
import { assurerReglagesImpression } from '../impression/reglages';
import { listerEcrans } from '../afficheur/ouverture';
import { reglagesEspace } from '../racine/contexte';
import type { Espace } from '../racine/espace';
import { roster } from '../racine/etat';
import type { ContexteCommerce } from './modele';

export type Section = 'materiel' | 'pin' | 'essai' | 'equipe';

export const miseEnService = signal<MiseEnService | null>(lireMiseEnService(lireLocal(CLE_MISE_EN_SERVICE)));
export const etatPoste = signal<EtatPoste | null>(null);
export const section = signal<Section | null>(null);
/** The business as the reopened sections need it (the receipt header is read when one opens). */
export const contexteSection = signal<ContexteCommerce | null>(null);

export function enregistrerMiseEnService(m: MiseEnService): void {
  miseEnService.value = m;
  ecrireLocal(CLE_MISE_EN_SERVICE, JSON.stringify(m));
}

export function masquerMiseEnService(): void {
  const m = miseEnService.value;
  if (m) enregistrerMiseEnService({ ...m, masquee: true, rouverte: false });
}

/**
 * Shows the banner again for this workspace (a workspace the wizard did not open gets one too).
 * With everything already done it stays until hidden, its sections there to test the hardware
 * again; with an item open it goes away once the last is done, as it does the first time.
 */
export async function rouvrirMiseEnService(espace: Espace, userId: string | null): Promise<void> {
  if (userId) await relireEtatPoste(espace, userId).catch(() => {});
  const e = etatPoste.value;
  const rouverte = !!e && elements(e).every((x) => x.fait);
  const m = miseEnService.value;
  const cle = cleEspaceMiseEnService(espace);
  enregistrerMiseEnService(m && m.espace === cle ? { ...m, masquee: false, rouverte } : { espace: cle, debut: 0, fin: 0, masquee: false, rouverte });
}

const gereEquipe = (e: Espace) => e.kind === 'org' && (e.role === 'owner' || e.role === 'admin');

/** Reads every item's state; what cannot be read counts as not done (or done, for the PIN). */
export async function relireEtatPoste(espace: Espace, userId: string): Promise<void> {
  const m = lireMateriel(lireLocal(CLE_MATERIEL));
  const restauration = reglagesEspace.value.modules.restauration;
  const [produits, invitations, zones, impression, ecrans] = await Promise.all([
    compterProduitsActifs(espace).catch(() => null),
    espace.kind === 'org' && gereEquipe(espace) ? compterInvitations(espace.organizationId).catch(() => null) : Promise.resolve(null),
    restauration ? lireZonesPreparation(espace).catch(() => null) : Promise.resolve([]),
    assurerReglagesImpression(),
    listerEcrans().catch(() => []),
  ]);
  etatPoste.value = {
    produitsActifs: produits,
    imprimanteEtTiroir: imprimanteConfirmee(m) && tiroirRegle(m),
    pin: capacites().caissiers ? roster.value.some((c) => c.userId.toLowerCase() === userId.toLowerCase() && c.aUnPin) : null,
    restauration,
    zonesRoutees: zones !== null && zones.every((z) => impression.routesBons.some((r) => r.zoneId === z.id)),
    secondEcran: ecrans.some((e) => !e.celuiDuPoste),
    ecranConfirme: m.ecran === 'client',
    gereEquipe: gereEquipe(espace),
    invitations,
  };
}

export async function ouvrirSection(s: Section, espace: Espace, nom: string): Promise<void> {
  const { reglages } = await lireReglagesCaisse(espace);
  contexteSection.value = { espace, nom, entete: reglages.receiptHeader, restauration: reglagesEspace.value.modules.restauration };
  section.value = s;
}

export function fermerSection(): void {
  section.value = null;
}
