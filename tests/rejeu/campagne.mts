// The replay's crash campaign: sales queued in the station's own queue (poste-commande --flux on
// one data folder, started by the till), replayed by the till page's own queue controller against a
// stand-in on a port of its own; the till and its station are killed together (SIGKILL) at random
// moments of the replays, and the stand-in's answer to a sale is cut at random moments (the sale
// recorded, then no answer: the till's time limit decides). The till is opened again until nothing
// waits; then every sale cashed must be held by the service exactly once and marked synchronised
// in the station with the service's receipt number.
//
//   tsx tests/rejeu/campagne.mts            a short run (ctest campagne_rejeu)
//   QUILLMARK_CAMPAGNE_ARRETS=200 …         the long one (scripts/campagne-rejeu.sh)
//
// QUILLMARK_POSTE_COMMANDE names poste-commande (default build/poste-commande). The report line
// starts with "campagne de rejeu :"; the exit status is 1 when a sale is lost, doubled, wrongly
// marked or still waiting, or when a till marked nothing for two minutes (what it waited for is
// printed).
import { execFileSync, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { demarrerServiceEssai, DEMO, COMPTES } from '../../service-essai/src/index.ts';
import { attendreMessage, construireCaisse, lancerCaisse, RACINE, type MessageCaisse } from './bundle.ts';

const ARRETS = Number(process.env.QUILLMARK_CAMPAGNE_ARRETS ?? 8);
const VENTES_PAR_CYCLE = Number(process.env.QUILLMARK_CAMPAGNE_VENTES ?? 200);
// Longest wait before the kill, from the start of the replay: a few dozen sales.
const FENETRE_MS = 2500;
// One round in eight runs without a kill, so that cut answers reach the till's time limit too.
const SANS_ARRET = 8;
const TOURS_MAX = ARRETS * 3 + 40;
// Far longer than a cut answer costs (the till's 15-second limit, then its 5-second probe).
const BLOCAGE_MS = 120_000;

const posteCommande = process.env.QUILLMARK_POSTE_COMMANDE ?? join(RACINE, 'build/poste-commande');
if (!existsSync(posteCommande)) {
  console.error(`poste-commande introuvable : ${posteCommande}`);
  process.exit(2);
}
const dossier = mkdtempSync(join(tmpdir(), 'quillmark-campagne-rejeu-'));
const donnees = join(dossier, 'donnees');
const service = await demarrerServiceEssai();
const caissier = { email: COMPTES.caissiere.email, motDePasse: COMPTES.caissiere.motDePasse, org: DEMO.organisation };
// The stock is not the subject: the shop sells past its counted stock, so no sale is refused.
await service.donnees.modifier('inventory_settings', { organization_id: DEMO.organisation }, { allow_negative_stock: true });
const caisse = await construireCaisse(service.url, service.reglages.clePublique);
const station = { posteCommande, donnees };

const hasard = (n: number) => Math.floor(Math.random() * n);
const attendre = (ms: number) => new Promise((r) => setTimeout(r, ms));

// A cut: the service's next answer to a sale is dropped (the sale recorded or recognised, then
// nothing); counted when it happened.
let coupures = 0;
function couperPlusTard(ms: number): { fin(): void } {
  let armee = false;
  const minuteur = setTimeout(() => {
    armee = true;
    service.changerPannes({ silenceProchaineVente: true });
  }, ms);
  return {
    fin() {
      clearTimeout(minuteur);
      if (armee && !service.pannes.silenceProchaineVente) coupures++;
      service.changerPannes({ silenceProchaineVente: false });
    },
  };
}

function tuer(p: ChildProcess) {
  try {
    process.kill(-p.pid!, 'SIGKILL');
  } catch {
    // Already gone.
  }
}

const fin = (p: ChildProcess) => new Promise<void>((r) => (p.exitCode !== null || p.signalCode !== null ? r() : p.once('exit', () => r())));

const bilan = { arrets: 0, blocages: 0, tours: 0, encaissees: 0 };
const encaissees: string[] = [];

/** One opening of the till: replay, maybe killed, maybe with an answer cut. */
async function tour(tuerCeTour: boolean): Promise<MessageCaisse & { genre: 'fini' } | null> {
  bilan.tours++;
  const p = lancerCaisse(caisse, caissier, station);
  const rejeu = attendreMessage(p, 'rejeu');
  const fini = attendreMessage(p, 'fini');
  rejeu.catch(() => {});
  fini.catch(() => {});
  p.send({ genre: 'rejouer' });
  try {
    await rejeu;
  } catch (e) {
    tuer(p);
    await fin(p);
    throw e;
  }
  const delai = tuerCeTour ? hasard(FENETRE_MS) : null;
  // Half the rounds cut one answer, before the kill when there is one.
  const coupure = Math.random() < 0.5 ? couperPlusTard(hasard(delai ?? FENETRE_MS)) : null;
  // A till that marks nothing for BLOCAGE_MS is a finding too: stopped and counted.
  let bloquee = false;
  let termine = false;
  const surveiller = async () => {
    let marquees = compterMarquees();
    let depuis = Date.now();
    while (!termine) {
      await attendre(5000);
      const n = compterMarquees();
      if (n !== marquees) [marquees, depuis] = [n, Date.now()];
      else if (Date.now() - depuis > BLOCAGE_MS) return (bloquee = true), null;
    }
    return null;
  };
  const resultat = await Promise.race([
    fini.then((f) => f),
    delai === null ? surveiller() : attendre(delai).then(() => null),
  ]).catch(() => null);
  termine = true;
  if (bloquee) {
    bilan.blocages++;
    // What the till waits for, for the report.
    p.send({ genre: 'etat' });
    const etat = await Promise.race([attendreMessage(p, 'etat'), attendre(3000).then(() => 'sans réponse')]).catch((e) => String(e));
    console.log(`caisse bloquée : ${JSON.stringify(etat)}`);
  }
  coupure?.fin();
  if (resultat === null) {
    tuer(p);
    if (!bloquee) bilan.arrets++;
  } else {
    p.send({ genre: 'arreter' });
  }
  await fin(p);
  return resultat;
}

/** Queues n counter sales in the station (no replay runs meanwhile). */
async function mettreEnFile(n: number) {
  const p = lancerCaisse(caisse, caissier, station);
  p.send({ genre: 'preparer', n });
  const { references } = await attendreMessage(p, 'pret');
  p.send({ genre: 'arreter' });
  await fin(p);
  encaissees.push(...references);
  bilan.encaissees += references.length;
}

/** Sales marked synchronised in the station so far (0 before its base exists). */
function compterMarquees(): number {
  try {
    return Number(interrogerStation("SELECT count(*) FROM ventes WHERE statut = 'synchronisee'", []).trim());
  } catch {
    return 0;
  }
}

function interrogerStation(sql: string, options: string[]): string {
  // The last station may still be closing its base: wait for its lock as the station would. A long
  // run's base holds tens of thousands of sales: no cap on what is read back.
  return execFileSync('sqlite3', ['-cmd', '.timeout 30000', ...options, join(donnees, 'quillmark.poste', 'poste.sqlite3'), sql],
    { encoding: 'utf8', maxBuffer: 1 << 30 });
}

interface LigneStation { reference: string; statut: string; numero_definitif: string | null }
function lireStation(): LigneStation[] {
  const texte = interrogerStation('SELECT reference, statut, numero_definitif FROM ventes', ['-json']);
  return texte.trim() === '' ? [] : (JSON.parse(texte) as LigneStation[]);
}

let erreur: string | null = null;
try {
  while (bilan.arrets < ARRETS && bilan.tours < TOURS_MAX) {
    await mettreEnFile(VENTES_PAR_CYCLE);
    // Opened again until nothing waits; kills until the budget is spent.
    for (;;) {
      if (bilan.tours >= TOURS_MAX) throw new Error(`${bilan.tours} ouvertures sans vider la file`);
      const tuerCeTour = bilan.arrets < ARRETS && bilan.tours % SANS_ARRET !== 0;
      const r = await tour(tuerCeTour);
      if (r && r.restantes === 0) break;
    }
    console.log(`… ${bilan.arrets} arrêts, ${coupures} réponses coupées, ${bilan.tours} ouvertures, ${bilan.encaissees} ventes encaissées, file vide`);
  }
} catch (e) {
  erreur = e instanceof Error ? e.message : String(e);
}

// What the service holds and what the station says, sale by sale.
const tenues = new Map<string, string[]>();
for (const v of await service.donnees.lignes('pos_sales')) {
  const r = String(v.client_reference);
  tenues.set(r, [...(tenues.get(r) ?? []), String(v.receipt_number)]);
}
const parReference = new Map(lireStation().map((l) => [l.reference, l]));
let tenuesParLeService = 0, doubles = 0, perdues = 0, refusees = 0, enAttente = 0, marquesFausses = 0;
const details: string[] = [];
for (const r of encaissees) {
  const recus = tenues.get(r) ?? [];
  const l = parReference.get(r);
  if (recus.length > 0) tenuesParLeService++;
  if (recus.length > 1) doubles++;
  if (l?.statut === 'refusee' || l?.statut === 'retiree') refusees++;
  if (l?.statut === 'en_attente') enAttente++;
  if (recus.length === 0 && !(l && l.statut !== 'synchronisee')) {
    perdues++;
    details.push(`vente ${r} perdue (poste : ${l?.statut ?? 'absente'})`);
  }
  if (l?.statut === 'synchronisee' && l.numero_definitif !== recus[0]) {
    marquesFausses++;
    details.push(`vente ${r} marquée ${l.numero_definitif}, tenue sous ${recus[0] ?? 'rien'}`);
  }
}
console.log(`campagne de rejeu : ${bilan.arrets} arrêts pendant un rejeu, ${coupures} réponses coupées, ${bilan.tours} ouvertures, ${bilan.blocages} caisses bloquées ; `
  + `ventes encaissées ${bilan.encaissees}, tenues par le service ${tenuesParLeService}, en double ${doubles}, perdues ${perdues}, `
  + `refusées ${refusees}, encore en attente ${enAttente}, marques fausses ${marquesFausses}`);
for (const d of details.slice(0, 20)) console.log(`  ${d}`);
if (erreur) console.log(`campagne interrompue : ${erreur}`);

await service.arreter();
rmSync(dossier, { recursive: true, force: true });
// A till that stops replaying with the service there is a fault too.
process.exit(erreur || doubles + perdues + enAttente + marquesFausses + bilan.blocages > 0 ? 1 : 0);
