// Test fixture: a service on a free port and the official client pointed at it.
import { createClient, type SupabaseClient } from '@supabase/supabase-js';
import WebSocket from 'ws';
import { COMPTES, demarrerServiceEssai as demarrer, type CompteDemo, type OptionsService, type ServiceEssai } from '../src/index.ts';

export { COMPTES, DEMO } from '../src/index.ts';

/** In-memory storage, one per client, as the page's storage would be. */
function memoire() {
  const m = new Map<string, string>();
  return {
    getItem: (k: string) => m.get(k) ?? null,
    setItem: (k: string, v: string) => void m.set(k, v),
    removeItem: (k: string) => void m.delete(k),
  };
}

const ouverts = new Set<SupabaseClient>();

/** Closes every client's realtime socket (else their reconnection timers keep the test process alive). */
export async function fermerClients() {
  for (const c of ouverts) {
    await c.removeAllChannels();
    c.realtime.disconnect();
  }
  ouverts.clear();
}

export function client(service: ServiceEssai): SupabaseClient {
  const c = createClient(service.url, service.reglages.clePublique, {
    auth: { flowType: 'pkce', storageKey: 'quillmark-poste-session', storage: memoire(), autoRefreshToken: false, detectSessionInUrl: false, persistSession: true },
    realtime: { transport: WebSocket as never },
  });
  ouverts.add(c);
  return c;
}

export async function connecte(service: ServiceEssai, compte: CompteDemo): Promise<SupabaseClient> {
  const c = client(service);
  const { error } = await c.auth.signInWithPassword({ email: compte.email, password: compte.motDePasse });
  if (error) throw error;
  return c;
}

/**
 * A service on a free port, on the process's clock: the clients here judge tokens by it too (ctest
 * runs the suite once more under libfaketime, at a month's first day, 23:30 UTC).
 */
export function demarrerServiceEssai(options: OptionsService = {}): Promise<ServiceEssai> {
  return demarrer(options);
}

/** The shop's day (Libreville) at the service's clock. */
export const jourBoutique = (s: ServiceEssai, decalageJours = 0) =>
  new Intl.DateTimeFormat('en-CA', { timeZone: 'Africa/Libreville' }).format(new Date(s.maintenant() + decalageJours * 86400000));

export async function avecService<T>(f: (s: ServiceEssai) => Promise<T>): Promise<T> {
  const s = await demarrerServiceEssai();
  try {
    return await f(s);
  } finally {
    await s.arreter();
  }
}

export type { ServiceEssai };
export const { proprietaire, gerant, caissiere, caissier, personnel, voisin } = COMPTES;
