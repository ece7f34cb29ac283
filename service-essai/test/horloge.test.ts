// The service's clock set by a test: the demo's days, a sale the till sends without a time, its
// session and the shop's day all follow it, in the database too. The starts
// lie ahead of the machine's clock, so that the client never judges the service's tokens expired.
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { after, before, test } from 'node:test';
import { connecte, DEMO, demarrerServiceEssai, fermerClients, proprietaire, type ServiceEssai } from './aide.ts';

const annee = new Date().getUTCFullYear() + 1;
// [clock start, the shop's day there (Libreville, UTC+1), the UTC day before the shop's]
const departs: [string, string, string][] = [
  [`${annee}-12-31T23:30:00.000Z`, `${annee + 1}-01-01`, `${annee}-12-31`],
  [`${annee}-03-15T09:00:00.000Z`, `${annee}-03-15`, `${annee}-03-14`],
];

let service: ServiceEssai;
before(async () => (service = await demarrerServiceEssai({ maintenant: departs[0][0] })));
after(async () => {
  await fermerClients();
  await service.arreter();
});

test('la démo, une vente sans heure, sa caisse et le jour de la boutique suivent l’horloge du service', async () => {
  for (const [depart, jour, veille] of departs) {
    await service.reinitialiser({ maintenant: depart });
    const debut = Date.parse(depart);
    assert.ok(service.horloge.maintenant() >= debut && service.horloge.maintenant() < debut + 60_000, depart);
    // Awa sells nothing in the demo: her takings of the day are this sale's alone.
    const p = await connecte(service, proprietaire);
    const { data: derniere } = await p.from('pos_sales').select('sold_at').eq('organization_id', DEMO.organisation)
      .order('sold_at', { ascending: false }).limit(1).single();
    const ecart = debut - Date.parse(derniere!.sold_at);
    assert.ok(ecart > 0 && ecart < 2 * 86400_000, `la démo est d’avant ${depart} : ${derniere!.sold_at}`);

    assert.equal((await p.rpc('open_cash_session', { p_org: DEMO.organisation, p_opening_float: 0 })).error, null);
    const reference = randomUUID();
    const { error } = await p.rpc('record_pos_sale_offline', {
      p_client_reference: reference, p_org: DEMO.organisation, p_payment_method: 'card',
      p_lines: [{ product_id: DEMO.produits.regab, quantity: 2, unit_price: 800 }],
    });
    assert.equal(error, null);
    const fin = service.horloge.maintenant();
    const { data: vente } = await p.from('pos_sales').select('sold_at, recorded_at, cash_register_sessions(opened_at)')
      .eq('client_reference', reference).single();
    const v = vente as unknown as { sold_at: string; recorded_at: string; cash_register_sessions: { opened_at: string } };
    for (const instant of [v.sold_at, v.recorded_at, v.cash_register_sessions.opened_at]) {
      assert.ok(Date.parse(instant) >= debut && Date.parse(instant) <= fin, `${instant} à l’horloge de ${depart}`);
    }

    const chiffre = async (j: string) => {
      const { data, error: e } = await p.rpc('pos_control_journal', { p_org: DEMO.organisation, p_from: j, p_to: j });
      assert.equal(e, null);
      return (data.staff as { userId: string; chiffre: number }[]).find((s) => s.userId === proprietaire.id)?.chiffre;
    };
    assert.equal(await chiffre(jour), 1600, jour);
    assert.equal(await chiffre(veille), undefined, veille);
  }
});
