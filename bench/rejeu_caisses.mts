// Twelve tills of one shop replaying against one stand-in after an outage: twelve queues of 1 000
// counter sales, each replayed by the till page's own queue controller under its own cashier, all
// started together; then one till alone replaying 200. Each till's queue is its own station's
// (`poste-commande --flux` on its own data folder) when build/poste-commande exists, else the
// page's memory queue. The service keeps its database durable, as a shop's would be (a cluster in
// the bench's folder, fsync on). Then record_pos_sale_offline alone in the database (pgbench,
// bench/vente_base.sh) beside the service's cost per sale, so that the adapter's share shows.
//   service-essai/node_modules/.bin/tsx bench/rejeu_caisses.mts [tills] [sales per till]
import { chmodSync, existsSync, mkdtempSync, rmSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { execFileSync, type ChildProcess } from 'node:child_process';
import { demarrerServiceEssai, DEMO } from '../service-essai/src/index.ts';
import { attendreMessage, construireCaisse, lancerCaisse, RACINE, type Caissier } from '../tests/rejeu/bundle.ts';

const CAISSES = Number(process.argv[2] ?? 12);
const VENTES = Number(process.argv[3] ?? 1000);
const SEUL = 200;
const CIBLE_S = 60;
const CIBLE_SEUL = 40;

const posteCommande = process.env.QUILLMARK_POSTE_COMMANDE ?? join(RACINE, 'build/poste-commande');
const avecStation = existsSync(posteCommande);
const dossier = mkdtempSync(join(tmpdir(), 'quillmark-rejeu-'));
// The cluster's owner (postgres, when run as root) must reach its folder inside.
chmodSync(dossier, 0o711);

process.on('unhandledRejection', (e) => {
  console.error(`banc interrompu : ${e instanceof Error ? e.message : String(e)}`);
  process.exit(1);
});
const service = await demarrerServiceEssai({ fichierDonnees: join(dossier, 'service') });
const org = DEMO.organisation;
// A shop that sells past its counted stock (the stock is not the subject here), and its cashiers.
await service.donnees.modifier('inventory_settings', { organization_id: org }, { allow_negative_stock: true });
const caissiers: Caissier[] = [];
for (let i = 0; i < CAISSES; i++) {
  const email = `caisse-${i + 1}@maquis-essai.cm`;
  await service.donnees.creerUtilisateur(email, `Baobab-Banc-${i + 1}`, `Caisse ${i + 1}`, { organisation: org, role: 'cashier' });
  caissiers.push({ email, motDePasse: `Baobab-Banc-${i + 1}`, org });
}
const caisse = await construireCaisse(service.url, service.reglages.clePublique);

/** When the service recorded each sale, by client reference (one entry per recorded row). */
async function moments(): Promise<Map<string, number[]>> {
  const m = new Map<string, number[]>();
  for (const v of await service.donnees.lignes('pos_sales')) {
    const ref = String(v.client_reference);
    m.set(ref, [...(m.get(ref) ?? []), Date.parse(String(v.recorded_at))]);
  }
  return m;
}

function lancer(i: number, nom: string): ChildProcess {
  const station = avecStation ? { posteCommande, donnees: join(dossier, `${nom}-${i}`) } : undefined;
  return lancerCaisse(caisse, caissiers[i]!, station);
}

async function preparer(tills: ChildProcess[], n: number): Promise<string[][]> {
  return Promise.all(tills.map(async (p) => {
    p.send({ genre: 'preparer', n });
    return (await attendreMessage(p, 'pret')).references;
  }));
}

function arreter(tills: ChildProcess[]) {
  for (const p of tills) p.send({ genre: 'arreter' });
}

const charge = () => loadavg().map((x) => x.toFixed(2)).join(', ');
console.log(`file des caisses : ${avecStation ? `station (${posteCommande} --flux, une base par caisse)` : 'mémoire de la page'} ; charge ${charge()}`);

// Twelve tills together.
const tills = Array.from({ length: CAISSES }, (_, i) => lancer(i, 'caisse'));
const references = await preparer(tills, VENTES);
const toutes = references.flat();
const cpuService = process.cpuUsage();
const fins = await Promise.all(tills.map(async (p) => {
  const fini = attendreMessage(p, 'fini');
  p.send({ genre: 'rejouer' });
  return fini;
}));
arreter(tills);
const premier = Math.min(...fins.map((f) => f.debut));
const tenuesLe = await moments();
const tenues = toutes.filter((r) => tenuesLe.has(r));
const doubles = toutes.filter((r) => (tenuesLe.get(r)?.length ?? 0) > 1).length;
const perdues = toutes.length - tenues.length;
const instants = tenues.map((r) => tenuesLe.get(r)![0]!);
const dernier = Math.max(...instants);
const duree = (dernier - premier) / 1000;
console.log(`${CAISSES} caisses × ${VENTES} ventes : toutes tenues en ${duree.toFixed(1)} s depuis le premier rejeu (cible ≤ ${CIBLE_S} s) ; `
  + `tenues ${tenues.length}/${toutes.length}, en double ${doubles} (cible 0), perdues ${perdues} (cible 0), `
  + `encore en file ${fins.reduce((s, f) => s + f.restantes, 0)}`);
const { user, system } = process.cpuUsage(cpuService);
const cpuCaisses = fins.reduce((s, f) => s + f.cpuMs, 0);
console.log(`service d'essai : ${(tenues.length / duree).toFixed(0)} ventes/s ; processeur par vente : service ${((user + system) / 1000 / tenues.length).toFixed(2)} ms, `
  + `caisse ${(cpuCaisses / toutes.length).toFixed(2)} ms (hors station)`);
console.log(`par caisse (ventes/s) : ${fins.map((f) => (VENTES / ((f.fin - f.debut) / 1000)).toFixed(1)).join(', ')}`
  + ` ; relances ${fins.reduce((s, f) => s + f.relances, 0)}`);
const msParVente = (duree * 1000) / tenues.length;
const msAdaptateur = (user + system) / 1000 / tenues.length;

// One till alone, 200 sales.
const seul = lancer(0, 'seul');
await preparer([seul], SEUL);
const fini = attendreMessage(seul, 'fini');
seul.send({ genre: 'rejouer' });
const f = await fini;
arreter([seul]);
console.log(`une caisse, ${SEUL} ventes : ${(SEUL / ((f.fin - f.debut) / 1000)).toFixed(1)} ventes/s (cible ≥ ${CIBLE_SEUL}), `
  + `encore en file ${f.restantes} ; charge ${charge()}`);

await service.arreter();
rmSync(dossier, { recursive: true, force: true });

// The function alone, on a durable cluster of its own, then side by side with the replay through the service.
const ligne = execFileSync('bash', [join(RACINE, 'bench/vente_base.sh'), '5', '4'],
  { encoding: 'utf8', env: { ...process.env, PGOPTIONS: '-c client_min_messages=warning' } }).trim();
console.log(ligne);
const seule = Number(/ventes nouvelles (\d+)\/s/.exec(ligne)?.[1] ?? NaN);
if (Number.isFinite(seule) && seule > 0) {
  const parService = tenues.length / duree;
  console.log(`par vente : fonction seule ${(1000 / seule).toFixed(2)} ms (${seule} ventes/s, 4 connexions) ; à travers le service `
    + `${msParVente.toFixed(2)} ms (${parService.toFixed(0)} ventes/s, ${CAISSES} caisses), ${((parService / seule) * 100).toFixed(0)} % du débit de la fonction seule ; `
    + `l'adaptateur y ajoute ${msAdaptateur.toFixed(2)} ms de processeur par vente`);
}
process.exit(0);
