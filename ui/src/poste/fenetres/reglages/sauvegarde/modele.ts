// The "Sauvegarde" section of the settings window: the workspace backup screen (schedule, points,
// copy on the PC, restore of a point or a file) and the station backup block (automatic copies,
// export, taking a station file back). Every action ends with its notice.

import { computed, signal } from '@preact/signals';
import { capacites, invoke } from '../../../../pont/pont';
import {
  apercuFichier,
  avertissementPortee,
  bilanRestauration,
  contenuCopie,
  lireCopies,
  nomConfirme,
  nomCopie,
  texteImportPoste,
  totauxBilan,
  verifierFichier,
  type ApercuFichier,
  type BilanRestauration,
  type CopieBase,
  type DocumentSauvegarde,
  type Frequence,
  type ModeRestauration,
  type Point,
  type Programme,
} from '../../../../regles/sauvegarde/sauvegarde';
import { annoncer } from '../../../composants/avis';
import { messageDe } from '../../../donnees/joignable';
import {
  creerPoint,
  enregistrerProgramme,
  lireDocument,
  lirePointsSauvegarde,
  lireProgrammeSauvegarde,
  restaurer,
  supprimerPoint,
} from '../../../donnees/sauvegardes';
import { synchroniser } from '../../../racine/synchro';
import { espaceCourant } from '../../../racine/etat';
import { aLeDroit, cleEspace, type Espace } from '../../../racine/espace';

export { FICHIER_HORS_POSTE, POSTE_HORS_POSTE } from '../../../../pont/navigateur';
import { FICHIER_HORS_POSTE, POSTE_HORS_POSTE } from '../../../../pont/navigateur';

/** Which screen of the settings window shows. */
export const ecranReglages = signal<'reglages' | 'sauvegarde'>('reglages');

export const peutGerer = computed(() => {
  const e = espaceCourant.value;
  return e !== null && aLeDroit(e, 'backups.manage');
});
export const peutRestaurer = computed(() => {
  const e = espaceCourant.value;
  return e !== null && aLeDroit(e, 'backups.manage') && aLeDroit(e, 'backups.restore');
});

// ----- the workspace screen

export type Lecture = { etat: 'lecture' } | { etat: 'pret' } | { etat: 'erreur'; message: string };

export const lecture = signal<Lecture>({ etat: 'lecture' });
/** The space the screen was read for: another space sends the window back to its settings. */
export const espaceLu = signal<string | null>(null);
export const programme = signal<Programme>({ frequency: 'off', retention: 5, lastRunAt: null });
export const choixFrequence = signal<Frequence>('off');
export const choixRetention = signal(5);
export const points = signal<readonly Point[]>([]);
export const programmeModifie = computed(
  () => choixFrequence.value !== programme.value.frequency || choixRetention.value !== programme.value.retention,
);

/** The action under way ("programme", "creation", "copie:{id}", "suppression", "restauration"), or null. */
export const occupe = signal<string | null>(null);

export const pointASupprimer = signal<Point | null>(null);
export const pointARestaurer = signal<Point | null>(null);

export interface FichierChoisi {
  nom: string;
  document: DocumentSauvegarde;
  apercu: ApercuFichier;
  avertissement: string | null;
}
export const fichier = signal<FichierChoisi | null>(null);
export const erreurFichier = signal<string | null>(null);
export const mode = signal<ModeRestauration>('merge');
/** The replace question for the chosen file is open. */
export const remplacementDemande = signal(false);
/** The workspace name retyped in an open replace question. */
export const nomSaisi = signal('');
export const bilan = signal<BilanRestauration | null>(null);

function espace(): Espace {
  const e = espaceCourant.value;
  if (!e) throw new Error('Aucun espace ouvert.');
  return e;
}

export const nomEspace = computed(() => espaceCourant.value?.nom ?? '');
export const confirmationSaisie = computed(() => nomConfirme(nomSaisi.value, nomEspace.value));

async function tenter(cle: string, action: () => Promise<void>, echec: string): Promise<boolean> {
  if (occupe.value !== null) return false;
  occupe.value = cle;
  try {
    await action();
    return true;
  } catch (e) {
    annoncer({ ton: 'erreur', titre: echec, detail: messageDe(e) });
    return false;
  } finally {
    occupe.value = null;
  }
}

async function relirePoints(): Promise<void> {
  points.value = await lirePointsSauvegarde(espace());
}

/** Opens the workspace screen and reads the schedule and the last points. */
export async function ouvrirEcranSauvegarde(): Promise<void> {
  retirerFichier();
  bilan.value = null;
  ecranReglages.value = 'sauvegarde';
  await lireSauvegardes();
}

export function fermerEcranSauvegarde(): void {
  ecranReglages.value = 'reglages';
}

export async function lireSauvegardes(): Promise<void> {
  lecture.value = { etat: 'lecture' };
  try {
    const e = espace();
    espaceLu.value = cleEspace(e);
    const [p, liste] = await Promise.all([lireProgrammeSauvegarde(e), lirePointsSauvegarde(e)]);
    programme.value = p;
    choixFrequence.value = p.frequency;
    choixRetention.value = p.retention;
    points.value = liste;
    lecture.value = { etat: 'pret' };
  } catch (e) {
    lecture.value = { etat: 'erreur', message: messageDe(e) };
  }
}

export async function enregistrerFrequence(): Promise<void> {
  const voulu = { frequency: choixFrequence.value, retention: choixRetention.value };
  const ok = await tenter('programme', () => enregistrerProgramme(espace(), voulu), 'Enregistrement impossible');
  if (!ok) return;
  programme.value = { ...programme.value, ...voulu };
  annoncer({ ton: 'succes', titre: 'Sauvegarde automatique enregistrée' });
}

export async function sauvegarderMaintenant(): Promise<void> {
  const ok = await tenter('creation', async () => {
    await creerPoint(espace());
    await relirePoints().catch(() => {});
  }, 'Sauvegarde impossible');
  if (ok) annoncer({ ton: 'succes', titre: 'Sauvegarde créée', detail: 'Pensez à en copier une sur ce PC.' });
}

export async function copierSurCePc(p: Point): Promise<void> {
  let chemin = '';
  const ok = await tenter(`copie:${p.id}`, async () => {
    // Refused before the point is read: the file could not be written anyway.
    if (!capacites().machine) throw new Error(FICHIER_HORS_POSTE);
    const document = await lireDocument(p.id);
    chemin = await invoke('fichier_sauvegarde_ecrire', { nom: nomCopie(p.createdAt, new Date()), contenu: contenuCopie(document) });
  }, 'Copie impossible');
  if (ok) annoncer({ ton: 'succes', titre: 'Copie écrite sur ce PC', detail: chemin });
}

export async function confirmerSuppression(): Promise<void> {
  const p = pointASupprimer.value;
  if (!p) return;
  const ok = await tenter('suppression', async () => {
    await supprimerPoint(p.id);
    points.value = points.value.filter((x) => x.id !== p.id);
  }, 'Suppression impossible');
  pointASupprimer.value = null;
  if (ok) annoncer({ ton: 'succes', titre: 'Point de sauvegarde supprimé' });
}

function demanderNom(): void {
  nomSaisi.value = '';
}

export function demanderRetourAuPoint(p: Point): void {
  demanderNom();
  pointARestaurer.value = p;
}

async function lancerRestauration(document: () => Promise<unknown>, m: ModeRestauration): Promise<boolean> {
  let resultat: BilanRestauration | null = null;
  const ok = await tenter('restauration', async () => {
    if (!peutRestaurer.value) throw new Error("Votre rôle ne permet pas de restaurer l'espace.");
    resultat = bilanRestauration(await restaurer(espace(), await document(), m));
    await relirePoints().catch(() => {});
  }, 'Restauration impossible');
  if (ok && resultat) {
    bilan.value = resultat;
    annoncer({ ton: 'succes', titre: 'Restauration terminée', detail: totauxBilan(resultat) });
  }
  return ok;
}

export async function confirmerRetourAuPoint(): Promise<void> {
  const p = pointARestaurer.value;
  if (!p || !confirmationSaisie.value) return;
  if (await lancerRestauration(() => lireDocument(p.id), 'replace')) pointARestaurer.value = null;
}

/** A file chosen on the PC: checked before anything else; a refused file is not kept. */
export async function choisirFichier(f: { name: string; text(): Promise<string> }, fuseau?: string): Promise<void> {
  bilan.value = null;
  let texte: string;
  try {
    texte = await f.text();
  } catch {
    texte = '';
  }
  const r = verifierFichier(texte);
  if (!r.ok) {
    fichier.value = null;
    erreurFichier.value = r.message;
    return;
  }
  const apercu = apercuFichier(f.name, r.valeur, fuseau);
  erreurFichier.value = null;
  mode.value = 'merge';
  fichier.value = { nom: f.name, document: r.valeur, apercu, avertissement: avertissementPortee(apercu.portee, espace().kind) };
}

export function retirerFichier(): void {
  fichier.value = null;
  erreurFichier.value = null;
  remplacementDemande.value = false;
}

/** "Restaurer ces données": a merge runs at once, a replace asks first. */
export async function restaurerFichier(): Promise<void> {
  const f = fichier.value;
  if (!f) return;
  if (mode.value === 'replace') {
    demanderNom();
    remplacementDemande.value = true;
    return;
  }
  await lancerRestauration(async () => f.document, 'merge');
}

export async function confirmerRemplacement(): Promise<void> {
  const f = fichier.value;
  if (!f || !confirmationSaisie.value) return;
  if (await lancerRestauration(async () => f.document, 'replace')) remplacementDemande.value = false;
}

// ----- the station block

export const copies = signal<readonly CopieBase[]>([]);
export const copiesLues = signal(false);
export const occupePoste = signal<string | null>(null);

export async function lireCopiesPoste(): Promise<void> {
  if (!capacites().machine) return;
  try {
    copies.value = lireCopies(await invoke('poste_copies_etat'));
  } catch {
    copies.value = [];
  }
  copiesLues.value = true;
}

async function tenterPoste(cle: string, action: () => Promise<void>, echec: string): Promise<void> {
  if (occupePoste.value !== null) return;
  occupePoste.value = cle;
  try {
    if (!capacites().machine) throw new Error(POSTE_HORS_POSTE);
    await action();
  } catch (e) {
    annoncer({ ton: 'erreur', titre: echec, detail: messageDe(e) });
  } finally {
    occupePoste.value = null;
  }
}

export function exporterPoste(): Promise<void> {
  return tenterPoste('export', async () => {
    const chemin = await invoke('poste_sauvegarde_exporter');
    annoncer({ ton: 'succes', titre: 'Sauvegarde du poste écrite', detail: `${chemin} — à copier sur une clé USB pour le nouveau PC.` });
  }, 'Export impossible');
}

export function reprendrePoste(f: { text(): Promise<string> }): Promise<void> {
  return tenterPoste('import', async () => {
    const resultat = await invoke('poste_sauvegarde_importer', { contenu: await f.text() });
    annoncer({ ton: 'succes', titre: 'Sauvegarde du poste reprise', detail: texteImportPoste(resultat) });
    // The sales taken back wait in the queue: replay them now rather than at the next tick.
    await synchroniser();
  }, 'Sauvegarde du poste non reprise');
}

export function copierBase(): Promise<void> {
  return tenterPoste('copie', async () => {
    await invoke('poste_copie_creer');
    await lireCopiesPoste();
    annoncer({ ton: 'succes', titre: 'Copie de la base prise' });
  }, 'Copie impossible');
}

export function saisirNom(texte: string): void {
  nomSaisi.value = texte;
}

export function choisirFrequence(f: Frequence): void {
  choixFrequence.value = f;
}

export function choisirRetention(n: number): void {
  choixRetention.value = n;
}

/** "Supprimer" on a point asks first; null takes the question back. */
export function demanderSuppression(p: Point | null): void {
  pointASupprimer.value = p;
}

export function choisirModeRestauration(m: ModeRestauration): void {
  mode.value = m;
}

export function renoncerRetourAuPoint(): void {
  pointARestaurer.value = null;
}

export function renoncerRemplacement(): void {
  remplacementDemande.value = false;
}
