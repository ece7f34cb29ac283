import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { caissiere, client, connecte, DEMO, demarrerServiceEssai, fermerClients } from './aide.ts';
import { Base } from '../src/base.ts';

test('le jeu de données et les sessions se sauvent en JSON, sans secret en clair, et se rechargent', async () => {
  const dossier = mkdtempSync(join(tmpdir(), 'service-essai-'));
  const fichier = join(dossier, 'donnees.json');
  try {
    const premier = await demarrerServiceEssai({ fichierDonnees: fichier });
    const c = await connecte(premier, caissiere);
    await c.rpc('open_cash_session', { p_org: DEMO.organisation, p_opening_float: 5000 });
    const reference = randomUUID();
    const { data: vente } = await c.rpc('record_pos_sale_offline', {
      p_client_reference: reference, p_org: DEMO.organisation, p_payment_method: 'card',
      p_lines: [{ product_id: '00000005-0000-4000-8000-000000000001', quantity: 1, unit_price: 800 }],
    });
    const session = (await c.auth.getSession()).data.session!;
    premier.enregistrer();
    const texte = readFileSync(fichier, 'utf8');
    assert.ok(!texte.includes(session.refresh_token));
    assert.ok(!texte.includes(caissiere.motDePasse));
    await fermerClients();
    await premier.arreter();

    const second = await demarrerServiceEssai({ fichierDonnees: fichier });
    try {
      const c2 = await connecte(second, caissiere);
      const { data } = await c2.rpc('record_pos_sale_offline', {
        p_client_reference: reference, p_org: DEMO.organisation, p_payment_method: 'card',
        p_lines: [{ product_id: '00000005-0000-4000-8000-000000000001', quantity: 1, unit_price: 800 }],
      });
      assert.deepEqual(data, { ...vente, rejoue: true });
      const { error } = await client(second).auth.refreshSession({ refresh_token: session.refresh_token });
      assert.equal(error, null);
    } finally {
      await fermerClients();
      await second.arreter();
    }
  } finally {
    rmSync(dossier, { recursive: true, force: true });
  }
});

test('les index suivent chaque écriture et son annulation : référence de vente, unicité, clé étrangère', () => {
  const b = new Base();
  const parReference = (r: string) => b.trouverPar('pos_sales', ['client_reference'], [r]);
  const annulee = (op: () => void) => assert.throws(() => b.transaction(() => {
    op();
    throw new Error('annulée');
  }), /annulée/);
  assert.equal(parReference('R-1'), undefined);
  const v = b.inserer('pos_sales', { id: randomUUID(), client_reference: 'R-1', total: 1 });
  assert.equal(parReference('R-1'), v);
  assert.throws(() => b.inserer('pos_sales', { id: randomUUID(), client_reference: 'R-1' }), { code: '23505' });
  // Undone inserts and updates leave the indexes as they were.
  annulee(() => b.inserer('pos_sales', { id: randomUUID(), client_reference: 'R-2' }));
  assert.equal(parReference('R-2'), undefined);
  b.modifier('pos_sales', v, { client_reference: 'R-3' });
  assert.deepEqual([parReference('R-1'), parReference('R-3')], [undefined, v]);
  annulee(() => b.modifier('pos_sales', v, { client_reference: 'R-4' }));
  assert.deepEqual([parReference('R-3'), parReference('R-4')], [v, undefined]);
  b.inserer('pos_sales', { id: randomUUID(), client_reference: 'R-1' });
  // A deleted sale frees its reference, and its lines can no longer name it.
  b.inserer('pos_sale_items', { id: randomUUID(), sale_id: v.id, quantity: 1 });
  b.supprimer('pos_sale_items', b.lignes('pos_sale_items')[0]!);
  b.supprimer('pos_sales', v);
  assert.equal(parReference('R-3'), undefined);
  assert.throws(() => b.inserer('pos_sale_items', { id: randomUUID(), sale_id: v.id, quantity: 1 }), { code: '23503' });
  b.inserer('pos_sales', { id: randomUUID(), client_reference: 'R-3' });
});
