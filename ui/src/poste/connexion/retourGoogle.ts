// Reading the Google sign-in return: a quillmark://auth/callback deep link that carries either the
// authorisation code (with an optional flow id) or an error. Nothing else is accepted.

export const RETOUR_INVALIDE = 'Le retour Google est invalide. Relancez la connexion depuis le poste.';

export type RetourGoogle =
  | { type: 'code'; code: string; flowId?: string }
  | { type: 'erreur'; message: string }
  | { type: 'ignore' };

const CODE = /^[A-Za-z0-9._~-]{8,512}$/;
const FLOW = /^[a-z0-9_-]{8,64}$/;

export function lireRetourGoogle(brut: string): RetourGoogle {
  let url: URL;
  try {
    url = new URL(brut);
  } catch {
    return { type: 'ignore' };
  }
  if (url.protocol !== 'quillmark:' || url.host !== 'auth' || url.pathname !== '/callback') return { type: 'ignore' };
  const requete = url.searchParams;
  const fragment = new URLSearchParams(url.hash.replace(/^#/, ''));
  const source = requete.has('error') ? requete : fragment.has('error') || fragment.has('error_description') ? fragment : null;
  if (source) {
    const message = source.get('error_description') || source.get('error') || '';
    return { type: 'erreur', message };
  }
  const code = requete.get('code');
  if (code === null || !CODE.test(code)) return { type: 'erreur', message: RETOUR_INVALIDE };
  const flow = requete.get('sb_flow_id');
  if (flow === null) return { type: 'code', code };
  if (!FLOW.test(flow)) return { type: 'erreur', message: RETOUR_INVALIDE };
  return { type: 'code', code, flowId: flow };
}
