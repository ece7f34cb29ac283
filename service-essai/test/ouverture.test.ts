// The first opening of a brand-new account: sign-up, the business's organisation, its invitations
// and the preparation zones read back from the board.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { client, connecte, caissiere, demarrerServiceEssai, fermerClients, proprietaire, DEMO, type ServiceEssai } from './aide.ts';

let service: ServiceEssai;
before(async () => (service = await demarrerServiceEssai()));
after(async () => {
  await fermerClients();
  await service.arreter();
});

test("l'inscription ouvre une session et crée le profil ; refus comme le service d'authentification", async () => {
  const c = client(service);
  const { data, error } = await c.auth.signUp({ email: 'Nouvelle@Commerce-essai.cm', password: 'Nouveau-Compte-7', options: { data: { full_name: 'Léa Mintsa' } } });
  assert.equal(error, null);
  assert.ok(data.session?.access_token);
  assert.equal(data.user?.email, 'nouvelle@commerce-essai.cm');
  const { data: profil } = await c.from('profiles').select('full_name').eq('id', data.user!.id).single();
  assert.equal(profil!.full_name, 'Léa Mintsa');
  const { data: metier } = await c.from('business_profiles').select('id').eq('user_id', data.user!.id).maybeSingle();
  assert.equal(metier, null);
  const refus: [string, string, string][] = [
    ['nouvelle@commerce-essai.cm', 'Autre-Mot-9', 'User already registered'],
    ['pas-une-adresse', 'Autre-Mot-9', 'Unable to validate email address: invalid format'],
    ['autre@commerce-essai.cm', '123', 'Password should be at least 6 characters.'],
  ];
  for (const [email, password, message] of refus) {
    const r = await client(service).auth.signUp({ email, password });
    assert.equal(r.error?.message, message, email);
  }
  const encore = await client(service).auth.signInWithPassword({ email: 'nouvelle@commerce-essai.cm', password: 'Nouveau-Compte-7' });
  assert.equal(encore.error, null);
});

test("les invitations : le propriétaire invite et compte, une caissière ne peut pas inviter", async () => {
  const p = await connecte(service, proprietaire);
  const jeton = crypto.randomUUID();
  const ajout = await p.from('organization_invitations').insert({ organization_id: DEMO.organisation, role: 'cashier', token: jeton, created_by: proprietaire.id });
  assert.equal(ajout.error, null);
  const { count } = await p.from('organization_invitations').select('id', { count: 'exact', head: true }).eq('organization_id', DEMO.organisation);
  assert.equal(count, 1);
  const c = await connecte(service, caissiere);
  const refus = await c.from('organization_invitations').insert({ organization_id: DEMO.organisation, role: 'cashier', token: crypto.randomUUID(), created_by: caissiere.id });
  assert.ok(refus.error);
});

test('le tableau des zones : celles de l’espace, dans leur ordre, sans celles du voisin', async () => {
  const p = await connecte(service, proprietaire);
  const { data, error } = await p.rpc('prep_board', { p_org: DEMO.organisation, p_limit: 1 });
  assert.equal(error, null);
  assert.ok(data.zones.length >= 2);
  const ordres = data.zones.map((z: { sort_order: number }) => z.sort_order);
  assert.deepEqual(ordres, [...ordres].sort((a: number, b: number) => a - b));
  const { data: org } = await p.rpc('create_organization', { p_name: 'Bar neuf' });
  assert.deepEqual((await p.rpc('prep_board', { p_org: org, p_limit: 1 })).data.zones, []);
});
