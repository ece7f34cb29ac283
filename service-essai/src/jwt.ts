// Access tokens: compact JWS signed with HS256, verified in constant time.
import { createHmac, timingSafeEqual } from 'node:crypto';

export type Revendications = Record<string, unknown> & { sub?: string; exp?: number; session_id?: string };

const b64 = (b: Buffer | string) => Buffer.from(b).toString('base64url');

export function signer(revendications: Revendications, secret: string): string {
  const tete = b64(JSON.stringify({ alg: 'HS256', typ: 'JWT' }));
  const corps = b64(JSON.stringify(revendications));
  const signature = createHmac('sha256', secret).update(`${tete}.${corps}`).digest('base64url');
  return `${tete}.${corps}.${signature}`;
}

export type Verification = { ok: true; revendications: Revendications } | { ok: false; expire: boolean };

export function verifier(jeton: string, secret: string, maintenant = Date.now()): Verification {
  const parties = jeton.split('.');
  if (parties.length !== 3) return { ok: false, expire: false };
  const [tete, corps, signature] = parties;
  try {
    const entete = JSON.parse(Buffer.from(tete, 'base64url').toString('utf8'));
    if (entete.alg !== 'HS256') return { ok: false, expire: false };
    const attendue = createHmac('sha256', secret).update(`${tete}.${corps}`).digest();
    const recue = Buffer.from(signature, 'base64url');
    if (recue.length !== attendue.length || !timingSafeEqual(recue, attendue)) return { ok: false, expire: false };
    const revendications = JSON.parse(Buffer.from(corps, 'base64url').toString('utf8')) as Revendications;
    if (typeof revendications.exp !== 'number' || revendications.exp * 1000 <= maintenant) {
      return { ok: false, expire: true };
    }
    return { ok: true, revendications };
  } catch {
    return { ok: false, expire: false };
  }
}
