// The user's `profiles` row (name and photo) and the photo in the public bucket "avatars".

import { hote } from '../hote/client';
import { appeler, exiger } from './joignable';

export interface Profil {
  fullName: string | null;
  avatarUrl: string | null;
}

const texteNet = (v: unknown): string | null => (typeof v === 'string' && v.trim() !== '' ? v.trim() : null);

/** The profile, or null when it cannot be read (the callers fall back to the e-mail). */
export async function lireProfil(userId: string): Promise<Profil | null> {
  const { data, error } = await appeler(hote().from('profiles').select('full_name, avatar_url').eq('id', userId).maybeSingle());
  if (error || !data) return null;
  const r = data as { full_name?: unknown; avatar_url?: unknown };
  return { fullName: texteNet(r.full_name), avatarUrl: texteNet(r.avatar_url) };
}

/** Saves the full name (already checked: trimmed, blanks collapsed). */
export async function enregistrerNomComplet(userId: string, nom: string): Promise<void> {
  await exiger(hote().from('profiles').update({ full_name: nom }).eq('id', userId));
}

const objetPhoto = (userId: string) => `${userId}/avatar`;

/** Uploads the photo over the previous one and records its address; answers the new address. */
export async function enregistrerPhoto(userId: string, fichier: Blob): Promise<string> {
  const seau = hote().storage.from('avatars');
  const { error } = await seau.upload(objetPhoto(userId), fichier, { upsert: true, contentType: fichier.type });
  if (error) throw new Error(error.message);
  const adresse = `${seau.getPublicUrl(objetPhoto(userId)).data.publicUrl}?t=${Date.now()}`;
  await exiger(hote().from('profiles').update({ avatar_url: adresse }).eq('id', userId));
  return adresse;
}

/** The photo at `adresse` (the bucket's public address), or null when it cannot be read. */
export async function lirePhoto(adresse: string): Promise<Blob | null> {
  try {
    const r = await fetch(adresse);
    return r.ok ? await r.blob() : null;
  } catch {
    return null;
  }
}

export async function retirerPhoto(userId: string): Promise<void> {
  const { error } = await hote().storage.from('avatars').remove([objetPhoto(userId)]);
  if (error) throw new Error(error.message);
  await exiger(hote().from('profiles').update({ avatar_url: null }).eq('id', userId));
}
