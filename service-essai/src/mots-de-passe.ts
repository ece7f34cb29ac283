// Password hashes: scrypt with a per-user salt; only the hash is ever stored.
import { randomBytes, scryptSync, timingSafeEqual } from 'node:crypto';

const N = 16384;

export function hacher(motDePasse: string): string {
  const sel = randomBytes(16);
  const empreinte = scryptSync(motDePasse, sel, 32, { N });
  return `scrypt$${N}$${sel.toString('base64')}$${empreinte.toString('base64')}`;
}

export function verifierMotDePasse(motDePasse: string, stocke: string): boolean {
  const [nom, n, sel, empreinte] = stocke.split('$');
  if (nom !== 'scrypt' || !sel || !empreinte) return false;
  const attendue = Buffer.from(empreinte, 'base64');
  const calculee = scryptSync(motDePasse, Buffer.from(sel, 'base64'), attendue.length, { N: Number(n) });
  return timingSafeEqual(calculee, attendue);
}

const dejaHaches = new Map<string, string>();

/**
 * The same hash for the same password during the process's life: the demo's accounts are hashed
 * again at every reset, and scrypt is slow on purpose.
 */
export function hacherUneFois(motDePasse: string): string {
  let h = dejaHaches.get(motDePasse);
  if (!h) dejaHaches.set(motDePasse, (h = hacher(motDePasse)));
  return h;
}
