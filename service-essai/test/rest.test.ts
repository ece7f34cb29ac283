import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { caissiere, client, connecte, DEMO, demarrerServiceEssai, gerant, personnel, voisin, type ServiceEssai } from './aide.ts';
import type { SupabaseClient } from '@supabase/supabase-js';

let service: ServiceEssai;
let caisse: SupabaseClient;
before(async () => {
  service = await demarrerServiceEssai();
  caisse = await connecte(service, caissiere);
});
after(() => service.arreter());

describe('lectures limitées aux espaces de l\'utilisateur', () => {
  test('espaces avec la ressource embarquée', async () => {
    const { data, error } = await caisse.from('organization_members')
      .select('organization_id, role, organization:organizations(name)').eq('user_id', caissiere.id).order('created_at');
    assert.equal(error, null);
    assert.deepEqual(data, [{ organization_id: DEMO.organisation, role: 'cashier', organization: { name: DEMO.nomOrganisation } }]);
  });

  test('aucune ligne d\'une autre organisation, même demandée', async () => {
    const cas: [string, SupabaseClient | null, string, number][] = [
      ['voisin', await connecte(service, voisin), DEMO.organisation, 0],
      ['caissière chez le voisin', caisse, DEMO.organisationVoisine, 0],
      ['anonyme', client(service), DEMO.organisation, 0],
      ['caissière chez elle', caisse, DEMO.organisation, 4],
    ];
    for (const [nom, c, org, attendu] of cas) {
      const { data, error } = await c!.from('clients').select('id, name').eq('organization_id', org);
      assert.equal(error, null, nom);
      assert.equal(data!.length, attendu, nom);
    }
  });

  test('l\'espace personnel ne voit que ses lignes sans organisation', async () => {
    const perso = await connecte(service, personnel);
    const { data } = await perso.from('products').select('name, organization_id').is('organization_id', null).eq('user_id', personnel.id);
    assert.equal(data!.length, 5);
    const { data: tout } = await perso.from('products').select('id');
    assert.equal(tout!.length, 5);
  });

  test('ventes avec client et lignes embarqués, compte exact', async () => {
    const { data, count, error } = await caisse.from('pos_sales')
      .select('id, receipt_number, total, client:clients(name), items:pos_sale_items(product_name, quantity)', { count: 'exact' })
      .eq('payment_method', 'credit').eq('status', 'completed').not('client_id', 'is', null).order('sold_at', { ascending: false }).limit(1);
    assert.equal(error, null);
    assert.equal(count, 2);
    assert.equal(data!.length, 1);
    assert.equal(data![0].client && (data![0].client as unknown as { name: string }).name, 'M. Nguema Jean');
    assert.equal((data![0].items as unknown[]).length, 2);
  });

  test('filtres in, or, gte et ilike', async () => {
    const cas: [string, (q: any) => any, number][] = [
      ['in', (q) => q.in('name', ['Frites', 'Alloco', 'Inconnu']), 2],
      ['or', (q) => q.or('unit_price.gte.20000,name.eq.Frites'), 3],
      ['ilike', (q) => q.ilike('name', '%whisky%'), 2],
      ['not in', (q) => q.not('unit', 'in', '(bouteille,verre)'), 15],
    ];
    for (const [nom, f, attendu] of cas) {
      const { data, error } = await f(caisse.from('products').select('name'));
      assert.equal(error, null, nom);
      assert.equal(data.length, attendu, nom);
    }
  });

  test('single et maybeSingle', async () => {
    const un = await caisse.from('organizations').select('name').eq('id', DEMO.organisation).single();
    assert.deepEqual(un.data, { name: DEMO.nomOrganisation });
    const aucun = await caisse.from('organizations').select('name').eq('id', DEMO.organisationVoisine).single();
    assert.equal(aucun.error?.code, 'PGRST116');
    assert.equal(aucun.status, 406);
    const peutEtre = await caisse.from('platform_admins').select('user_id').eq('user_id', caissiere.id).maybeSingle();
    assert.equal(peutEtre.error, null);
    assert.equal(peutEtre.data, null);
  });

  test('comptage sans lignes (head)', async () => {
    const { count, data, error } = await caisse.from('products').select('id', { count: 'exact', head: true }).eq('is_active', true);
    assert.equal(error, null);
    assert.equal(data, null);
    assert.equal(count, 40);
  });

  test('erreurs au format du service', async () => {
    const colonne = await caisse.from('products').select('nope');
    assert.equal(colonne.error?.code, '42703');
    const table = await caisse.from('inconnue').select('*');
    assert.equal(table.error?.code, 'PGRST205');
    assert.equal(table.status, 404);
  });
});

test('lecture par plages de 1000 : 2000 produits donnent trois plages, la dernière vide', async () => {
  const s = await demarrerServiceEssai();
  try {
    s.ajouterProduits(2000 - 40);
    const c = await connecte(s, caissiere);
    const tailles: number[] = [];
    const ids = new Set<string>();
    for (let debut = 0; ; debut += 1000) {
      const { data, error } = await c.from('products').select('id, name, unit_price, category:categories(name)')
        .eq('is_active', true).order('name').order('id').range(debut, debut + 999);
      assert.equal(error, null);
      tailles.push(data!.length);
      data!.forEach((p) => ids.add(p.id));
      if (data!.length < 1000) break;
    }
    assert.deepEqual(tailles, [1000, 1000, 0]);
    assert.equal(ids.size, 2000);
  } finally {
    await s.arreter();
  }
});

test('en-tête Range, comme l\'envoient les clients qui n\'utilisent pas offset', async () => {
  const jeton = (await caisse.auth.getSession()).data.session!.access_token;
  const cas: [string, number, string][] = [['0-9', 10, '0-9/40'], ['35-49', 5, '35-39/40'], ['40-49', 0, '*/40']];
  for (const [plage, lignes, contentRange] of cas) {
    const r = await fetch(`${service.url}/rest/v1/products?select=id&order=name`, {
      headers: { apikey: service.reglages.clePublique, authorization: `Bearer ${jeton}`, range: plage, prefer: 'count=exact' },
    });
    assert.equal((await r.json()).length, lignes, plage);
    assert.equal(r.headers.get('content-range'), contentRange, plage);
  }
});

describe('écritures', () => {
  test('disposition d\'accueil : mise à jour sans effet, insertion, mise à jour, suppression', async () => {
    const cible = () => caisse.from('poste_accueil_dispositions').update({ disposition: { tuiles: ['caisse'] } })
      .eq('user_id', caissiere.id).eq('organization_id', DEMO.organisation).select('id');
    assert.deepEqual((await cible()).data, []);
    const ins = await caisse.from('poste_accueil_dispositions').insert({ organization_id: DEMO.organisation, disposition: { tuiles: [] } }).select('id, user_id').single();
    assert.equal(ins.error, null);
    assert.equal(ins.status, 201);
    assert.equal(ins.data!.user_id, caissiere.id);
    const maj = await cible();
    assert.deepEqual(maj.data, [{ id: ins.data!.id }]);
    const sup = await caisse.from('poste_accueil_dispositions').delete().eq('id', ins.data!.id);
    assert.equal(sup.error, null);
    assert.equal(sup.status, 204);
  });

  test('upsert sur la clé unique, puis refus dans une autre organisation', async () => {
    const g = await connecte(service, gerant);
    const ligne = { organization_id: DEMO.organisation, frequency: 'daily', retention: 7 };
    const premier = await g.from('backup_settings').upsert({ id: '0f000000-0000-4000-8000-000000000001', ...ligne }).select();
    assert.equal(premier.status, 201);
    const second = await g.from('backup_settings').upsert({ id: '0f000000-0000-4000-8000-000000000001', ...ligne, retention: 14 }).select();
    assert.equal(second.status, 200);
    assert.equal(second.data![0].retention, 14);
    const ailleurs = await g.from('backup_settings').insert({ organization_id: DEMO.organisationVoisine });
    assert.equal(ailleurs.error?.code, '42501');
    const doublon = await g.from('backup_settings').insert({ id: '0f000000-0000-4000-8000-000000000001', ...ligne });
    assert.equal(doublon.error?.code, '23505');
  });

  test('à la main, chaque rôle n\'écrit que ce qui est de son ressort ; l\'argent passe par les fonctions', async () => {
    const g = await connecte(service, gerant);
    const regab = () => caisse.from('stocks').select('current_quantity').eq('product_id', DEMO.produits.regab).eq('warehouse_id', DEMO.entrepot).single();
    const avant = (await regab()).data!.current_quantity;
    for (const [cas, appel] of [
      ['article', () => caisse.from('products').insert({ organization_id: DEMO.organisation, name: 'Maison' })],
      ['vente', () => caisse.from('pos_sales').insert({ organization_id: DEMO.organisation, client_reference: 'main', receipt_number: 'x', subtotal: 0, total: 0, payment_method: 'cash' })],
      ['vente par le gérant', () => g.from('pos_sales').insert({ organization_id: DEMO.organisation, client_reference: 'main', receipt_number: 'x', subtotal: 0, total: 0, payment_method: 'cash' })],
    ] as const) {
      assert.equal((await appel()).error?.code, '42501', cas);
    }
    assert.deepEqual((await caisse.from('stocks').update({ current_quantity: 0 }).eq('product_id', DEMO.produits.regab).select('id')).data, []);
    assert.equal((await regab()).data!.current_quantity, avant);
    const prix = await g.from('products').update({ unit_price: 850 }).eq('id', DEMO.produits.regab).select('unit_price');
    assert.deepEqual(prix.data, [{ unit_price: 850 }]);
  });

  test('un profil ne se modifie que par son titulaire', async () => {
    const moi = await caisse.from('profiles').update({ full_name: 'Clarisse O.' }).eq('id', caissiere.id).select('full_name');
    assert.deepEqual(moi.data, [{ full_name: 'Clarisse O.' }]);
    const autre = await caisse.from('profiles').update({ full_name: 'Piratée' }).eq('id', gerant.id).select('full_name');
    assert.deepEqual(autre.data, []);
  });
});

describe('aussi strict que le service hébergé', () => {
  test('une valeur que le type de la colonne refuse fait échouer la requête entière', async () => {
    const g = await connecte(service, gerant);
    const cas: [string, () => PromiseLike<{ error: any; status: number }>, number, string, string][] = [
      ['uuid filtré', () => caisse.from('products').select('id').eq('id', 'pas-un-uuid'), 400, '22P02', 'invalid input syntax for type uuid: "pas-un-uuid"'],
      ['uuid dans in', () => caisse.from('products').select('id').in('id', [DEMO.produits.regab, 'x']), 400, '22P02', 'invalid input syntax for type uuid: "x"'],
      ['uuid dans or', () => caisse.from('products').select('id').or('name.eq.Frites,category_id.eq.nulle'), 400, '22P02', 'invalid input syntax for type uuid: "nulle"'],
      ['instant filtré', () => caisse.from('pos_sales').select('id').gte('sold_at', 'hier'), 400, '22007', 'invalid input syntax for type timestamp with time zone: "hier"'],
      ['numérique inséré', () => g.from('clients').insert({ organization_id: DEMO.organisation, name: 'Sans limite', credit_limit: 'abc' }), 400, '22P02', 'invalid input syntax for type numeric: "abc"'],
      ['entier inséré', () => g.from('resto_tables').insert({ organization_id: DEMO.organisation, label: 'T99', seats: 2.5 }), 400, '22P02', 'invalid input syntax for type integer: "2.5"'],
      ['booléen modifié', () => g.from('products').update({ is_active: 'peut-être' }).eq('id', DEMO.produits.regab), 400, '22P02', 'invalid input syntax for type boolean: "peut-être"'],
      ['clé étrangère insérée', () => g.from('products').insert({ organization_id: DEMO.organisation, name: 'Orphelin', category_id: '0f000000-0000-4000-8000-0000000000aa' }), 409, '23503',
        'insert or update on table "products" violates foreign key constraint "products_category_id_fkey"'],
      ['clé étrangère modifiée', () => g.from('stocks').update({ warehouse_id: '0f000000-0000-4000-8000-0000000000aa' }).eq('product_id', DEMO.produits.regab), 409, '23503',
        'insert or update on table "stocks" violates foreign key constraint "stocks_warehouse_id_fkey"'],
      ['modification sans filtre', () => g.from('resto_tables').update({ seats: 2 }), 400, '21000', 'UPDATE requires a WHERE clause'],
      ['suppression sans filtre', () => g.from('resto_tables').delete(), 400, '21000', 'DELETE requires a WHERE clause'],
    ];
    // Every table the cases write to, row for row.
    const tables = async () => JSON.stringify(await Promise.all(['clients', 'resto_tables', 'products', 'stocks']
      .map(async (t) => (await service.donnees.lignes(t)).map((l) => JSON.stringify(l)).sort())));
    const avant = await tables();
    for (const [nom, requete, statut, code, message] of cas) {
      const { error, status } = await requete();
      assert.equal(status, statut, nom);
      assert.equal(error?.code, code, nom);
      assert.equal(error?.message, message, nom);
    }
    assert.equal(await tables(), avant, 'rien n\'a changé');
    const orphelin = await g.from('products').insert({ organization_id: DEMO.organisation, name: 'Orphelin', category_id: '0f000000-0000-4000-8000-0000000000aa' });
    assert.equal(orphelin.error?.details, 'Key (category_id)=(0f000000-0000-4000-8000-0000000000aa) is not present in table "categories".');
  });

  test('un numérique envoyé en texte revient en nombre, un uuid en capitales en minuscules', async () => {
    const g = await connecte(service, gerant);
    const { data, error } = await g.from('clients')
      .insert({ organization_id: DEMO.organisation, name: 'Bar du Port', credit_limit: '1500.50' }).select('id, credit_limit').single();
    assert.equal(error, null);
    assert.equal(data!.credit_limit, 1500.5);
    const { data: relu } = await g.from('clients').select('credit_limit').eq('id', data!.id.toUpperCase()).single();
    assert.deepEqual(relu, { credit_limit: 1500.5 });
  });

  test('les instants se comparent comme instants, quel que soit le décalage, et reviennent en +00:00', async () => {
    const g = await connecte(service, gerant);
    const { data, error } = await g.from('backups')
      .insert({ organization_id: DEMO.organisation, origin: 'manual', created_at: '2026-05-01T14:00:00.250+02:00' }).select('id, created_at').single();
    assert.equal(error, null);
    assert.equal(data!.created_at, '2026-05-01T12:00:00.25+00:00');
    const cas: [string, (q: any) => any, boolean][] = [
      ['gte du même instant avec décalage', (q) => q.gte('created_at', '2026-05-01T14:00:00.25+02:00'), true],
      ['gt du même instant', (q) => q.gt('created_at', '2026-05-01T12:00:00.250Z'), false],
      ['lt une milliseconde après, autre décalage', (q) => q.lt('created_at', '2026-05-01T07:00:00.251-05:00'), true],
      ['eq sans zone (UTC)', (q) => q.eq('created_at', '2026-05-01 12:00:00.25'), true],
      ['lte la veille', (q) => q.lte('created_at', '2026-04-30T23:59:59+00:00'), false],
    ];
    for (const [nom, f, inclus] of cas) {
      const r = await f(g.from('backups').select('id').eq('id', data!.id));
      assert.equal(r.error, null, nom);
      assert.equal(r.data.length, inclus ? 1 : 0, nom);
    }
  });
});

describe('stockage et CORS', () => {
  test('avatar : envoi avec écrasement, lecture publique, suppression', async () => {
    const nom = `${caissiere.id}/avatar`;
    for (const texte of ['premier', 'second']) {
      const { error } = await caisse.storage.from('avatars').upload(nom, new Blob([texte], { type: 'image/png' }), { upsert: true, contentType: 'image/png' });
      assert.equal(error, null);
    }
    const url = caisse.storage.from('avatars').getPublicUrl(nom).data.publicUrl;
    const r = await fetch(url);
    assert.equal(r.headers.get('content-type'), 'image/png');
    assert.equal(await r.text(), 'second');
    const ailleurs = await caisse.storage.from('avatars').upload(`${gerant.id}/avatar`, new Blob(['x']), { upsert: true });
    assert.ok(ailleurs.error);
    const { data } = await caisse.storage.from('avatars').remove([nom]);
    assert.equal(data!.length, 1);
    assert.equal((await fetch(url)).status, 400);
  });

  test('pré-vol d\'une page d\'une autre origine', async () => {
    const r = await fetch(`${service.url}/rest/v1/products`, {
      method: 'OPTIONS',
      headers: { origin: 'quillmark://localhost', 'access-control-request-method': 'POST', 'access-control-request-headers': 'apikey, authorization, x-client-info, prefer, content-profile' },
    });
    assert.equal(r.status, 204);
    assert.equal(r.headers.get('access-control-allow-origin'), 'quillmark://localhost');
    assert.match(r.headers.get('access-control-allow-headers')!, /prefer/);
    const g = await fetch(`${service.url}/rest/v1/products?select=id&limit=1`, { headers: { origin: 'quillmark://localhost', apikey: service.reglages.clePublique } });
    assert.equal(g.headers.get('access-control-allow-origin'), 'quillmark://localhost');
    assert.match(g.headers.get('access-control-expose-headers')!, /Content-Range/);
  });
});
