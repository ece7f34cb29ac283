import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { caissiere, client, connecte, demarrerServiceEssai, proprietaire, type ServiceEssai } from './aide.ts';

let service: ServiceEssai;
before(async () => { service = await demarrerServiceEssai(); });
after(() => service.arreter());

describe('mot de passe', () => {
  test('la connexion donne une session signée et l\'utilisateur', async () => {
    const c = client(service);
    const { data, error } = await c.auth.signInWithPassword({ email: caissiere.email, password: caissiere.motDePasse });
    assert.equal(error, null);
    assert.equal(data.user?.id, caissiere.id);
    assert.equal(data.session?.token_type, 'bearer');
    const revendications = JSON.parse(Buffer.from(data.session!.access_token.split('.')[1], 'base64url').toString());
    assert.equal(revendications.sub, caissiere.id);
    assert.equal(revendications.role, 'authenticated');
    const { data: u } = await c.auth.getUser();
    assert.equal(u.user?.email, caissiere.email);
  });

  test('un mauvais mot de passe est refusé avec le code du service', async () => {
    for (const [email, password] of [[caissiere.email, 'faux'], ['inconnu@essai.cm', 'x'], [caissiere.email, '']]) {
      const { data, error } = await client(service).auth.signInWithPassword({ email, password });
      assert.equal(data.session, null);
      assert.equal(error?.status, 400);
      assert.equal(error?.code, 'invalid_credentials');
      assert.equal(error?.message, 'Invalid login credentials');
    }
  });

  test('le rafraîchissement tourne les jetons ; un jeton servi rejoué passé le délai de reprise révoque la session', async () => {
    const c = await connecte(service, caissiere);
    const avant = (await c.auth.getSession()).data.session!;
    const { data, error } = await c.auth.refreshSession();
    assert.equal(error, null);
    assert.notEqual(data.session?.refresh_token, avant.refresh_token);
    assert.equal(data.user?.id, caissiere.id);
    // A retry of a refresh whose answer was lost still gets a session; the token lost with the
    // first answer no longer counts.
    const reprise = await client(service).auth.refreshSession({ refresh_token: avant.refresh_token });
    assert.equal(reprise.error, null);
    const perdu = await client(service).auth.refreshSession({ refresh_token: data.session!.refresh_token });
    assert.equal(perdu.error?.code, 'refresh_token_not_found');
    service.reglages.reutilisationJeton = 0;
    try {
      const rejoue = await client(service).auth.refreshSession({ refresh_token: avant.refresh_token });
      assert.equal(rejoue.error?.code, 'refresh_token_already_used');
    } finally {
      service.reglages.reutilisationJeton = 10;
    }
    // The newest token of the session, never used, goes with it.
    const dernier = await client(service).auth.refreshSession({ refresh_token: reprise.data.session!.refresh_token });
    assert.equal(dernier.error?.status, 400);
    assert.equal(dernier.data.session, null);
  });

  test('la déconnexion ferme la session côté service', async () => {
    const c = await connecte(service, caissiere);
    const jeton = (await c.auth.getSession()).data.session!.access_token;
    assert.equal((await c.auth.signOut()).error, null);
    assert.equal((await c.auth.getSession()).data.session, null);
    const { error } = await client(service).auth.getUser(jeton);
    assert.equal(error?.name, 'AuthSessionMissingError');
    const r = await fetch(`${service.url}/auth/v1/user`, { headers: { apikey: service.reglages.clePublique, authorization: `Bearer ${jeton}` } });
    assert.equal(r.status, 403);
    assert.equal((await r.json()).code, 'session_not_found');
  });
});

describe('PKCE (Google)', () => {
  const retour = 'https://quillmark.example/auth/poste';

  async function autoriser(c: ReturnType<typeof client>) {
    const { data, error } = await c.auth.signInWithOAuth({
      provider: 'google', options: { redirectTo: retour, queryParams: { prompt: 'select_account' }, skipBrowserRedirect: true },
    });
    assert.equal(error, null);
    assert.ok(data.url!.startsWith(`${service.url}/auth/v1/authorize?`));
    const r = await fetch(data.url!, { redirect: 'manual' });
    assert.equal(r.status, 302);
    const location = new URL(r.headers.get('location')!);
    assert.equal(`${location.origin}${location.pathname}`, retour);
    return location.searchParams.get('code')!;
  }

  test('le code s\'échange une fois contre la session du compte Google, prompt transmis', async () => {
    const c = client(service);
    const code = await autoriser(c);
    assert.equal(service.auth.autorisations.at(-1)?.prompt, 'select_account');
    const { data, error } = await c.auth.exchangeCodeForSession(code);
    assert.equal(error, null);
    assert.equal(data.user?.email, proprietaire.email);
    const encore = await c.auth.exchangeCodeForSession(code);
    assert.ok(encore.error);
  });

  test('un vérificateur qui ne correspond pas est refusé', async () => {
    const code = await autoriser(client(service));
    const r = await fetch(`${service.url}/auth/v1/token?grant_type=pkce`, {
      method: 'POST', headers: { apikey: service.reglages.clePublique, 'content-type': 'application/json' },
      body: JSON.stringify({ auth_code: code, code_verifier: 'a'.repeat(112) }),
    });
    assert.equal(r.status, 400);
    assert.equal((await r.json()).code, 'bad_code_verifier');
  });

  test('une adresse de retour hors liste est refusée', async () => {
    const r = await fetch(`${service.url}/auth/v1/authorize?provider=google&redirect_to=${encodeURIComponent('javascript:alert(1)')}&code_challenge=x&code_challenge_method=s256`, { redirect: 'manual' });
    assert.equal(r.status, 400);
  });
});

test('santé : clé exigée', async () => {
  const sans = await fetch(`${service.url}/auth/v1/health`);
  assert.equal(sans.status, 401);
  const avec = await fetch(`${service.url}/auth/v1/health`, { headers: { apikey: service.reglages.clePublique }, signal: AbortSignal.timeout(5000) });
  assert.equal(avec.status, 200);
});
