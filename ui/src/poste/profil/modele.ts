// The profile panel's model: the user's name and photo as the service holds them, shown from a
// local copy of the photo (only from the service's public "avatars" bucket), and their changes.

import { signal } from '@preact/signals';
import { initiales, photoAutorisee, verifierNomComplet } from '../../regles/accueil/initiales';
import { configuration } from '../hote/config';
import { enregistrerNomComplet, enregistrerPhoto, lirePhoto, lireProfil, retirerPhoto } from '../donnees/profils';
import { messageDe } from '../donnees/joignable';
import { nomAffiche, nomProfil, utilisateur } from '../connexion/session';
import { annoncer } from '../composants/avis';

export const TAILLE_PHOTO_MAX = 2_097_152;

export const panneauProfilOuvert = signal(false);
/** A local (blob) address of the photo, or null: the initials show. */
export const photoLocale = signal<string | null>(null);
export const occupeProfil = signal(false);

export const initialesCourantes = (): string => {
  const u = utilisateur.value;
  return initiales(nomAffiche(nomProfil.value, u?.email));
};

async function copierPhoto(adresse: string | null): Promise<void> {
  if (photoLocale.value) URL.revokeObjectURL(photoLocale.value);
  photoLocale.value = null;
  if (!adresse || !photoAutorisee(adresse, configuration.serviceUrl)) return;
  const photo = await lirePhoto(adresse);
  // Without it the initials stay.
  if (photo) photoLocale.value = URL.createObjectURL(photo);
}

/** Reads the profile again (panel opened, photo changed). */
export async function relireProfil(): Promise<void> {
  const u = utilisateur.value;
  if (!u) return;
  const p = await lireProfil(u.id);
  if (!p) return;
  if (p.fullName) nomProfil.value = p.fullName;
  await copierPhoto(p.avatarUrl);
}

/** Checks the chosen file; null when it may be sent. */
export function verifierPhoto(f: { type: string; size: number }): string | null {
  if (!f.type.startsWith('image/')) return 'Le fichier doit être une image.';
  if (f.size > TAILLE_PHOTO_MAX) return "L'image ne doit pas dépasser 2 Mo.";
  return null;
}

export async function changerPhoto(fichier: File): Promise<string | null> {
  const u = utilisateur.value;
  const refus = verifierPhoto(fichier);
  if (refus || !u) return refus;
  occupeProfil.value = true;
  try {
    await copierPhoto(await enregistrerPhoto(u.id, fichier));
    annoncer({ ton: 'succes', titre: 'Photo mise à jour' });
  } catch (e) {
    annoncer({ ton: 'erreur', titre: 'Photo non enregistrée', detail: messageDe(e) });
  } finally {
    occupeProfil.value = false;
  }
  return null;
}

export async function supprimerPhoto(): Promise<void> {
  const u = utilisateur.value;
  if (!u) return;
  occupeProfil.value = true;
  try {
    await retirerPhoto(u.id);
    await copierPhoto(null);
    annoncer({ ton: 'succes', titre: 'Photo retirée' });
  } catch (e) {
    annoncer({ ton: 'erreur', titre: 'Photo non retirée', detail: messageDe(e) });
  } finally {
    occupeProfil.value = false;
  }
}

/** Saves the full name; answers the refusal to show under the field, or null. */
export async function enregistrerNom(saisie: string): Promise<string | null> {
  const u = utilisateur.value;
  const refus = verifierNomComplet(saisie);
  if (refus || !u) return refus;
  const nom = saisie.trim().replace(/\s+/g, ' ');
  occupeProfil.value = true;
  try {
    await enregistrerNomComplet(u.id, nom);
    nomProfil.value = nom;
    annoncer({ ton: 'succes', titre: 'Profil enregistré' });
    return null;
  } catch (e) {
    return messageDe(e);
  } finally {
    occupeProfil.value = false;
  }
}

/** The profile panel, opened from the top bar and closed by its own button or the veil. */
export function ouvrirPanneauProfil(): void {
  panneauProfilOuvert.value = true;
}

export function fermerPanneauProfil(): void {
  panneauProfilOuvert.value = false;
}
