// The queue's shared table of cases (tests/donnees/file_cas.json, run by the station's tests too)
// against the in-memory queue, the browser's station, and the shell double installed as browser
// pages install it: from the text of its init script, which proves that script carries everything
// it needs.
import { readFileSync } from 'node:fs';
import { beforeEach, describe, expect, it } from 'vitest';
import { installerNavigateurFactice } from '../essai/navigateurFactice';
import { scriptDouble } from './double';
import { creerFileMemoire, etatFileVide, type CommandeFile } from './fileMemoire';
import { stationNavigateur, viderFileMemoire } from './navigateur';

interface Etape {
  commande: CommandeFile;
  arguments: Record<string, unknown>;
  reponse?: unknown;
  echec?: string;
}
interface Table {
  portees: Record<string, unknown>;
  vente: Record<string, unknown>;
  cas: { quoi: string; etapes: Etape[] }[];
}

const table = JSON.parse(readFileSync(new URL('../../../tests/donnees/file_cas.json', import.meta.url), 'utf8')) as Table;

/** `$vente` objects become the model sale, with their members replacing its own. */
function developper(v: unknown): unknown {
  if (Array.isArray(v)) return v.map(developper);
  if (typeof v !== 'object' || v === null) return v;
  const objet = v as Record<string, unknown>;
  if (!('$vente' in objet)) return Object.fromEntries(Object.entries(objet).map(([k, x]) => [k, developper(x)]));
  const vente: Record<string, unknown> = { ...structuredClone(table.vente), reference: objet.$vente };
  for (const [k, x] of Object.entries(objet)) {
    if (k === '$vente') continue;
    if (x === '$absent') delete vente[k];
    else vente[k] = developper(x);
  }
  return vente;
}

function argumentsDe(e: Etape): Record<string, unknown> {
  const a = developper(e.arguments) as Record<string, unknown>;
  if (typeof a.portee === 'string') a.portee = table.portees[a.portee];
  return a;
}

/** The answer with each history entry's time stamp checked, then left out. */
function sansHorodatage(reponse: unknown): unknown {
  if (!Array.isArray(reponse)) return reponse;
  return reponse.map((x) => {
    if (typeof x !== 'object' || x === null || !('majLe' in x)) return x;
    const { majLe, ...reste } = x as { majLe: unknown };
    expect(majLe).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    return reste;
  });
}

type Executer = (commande: CommandeFile, args: Record<string, unknown>) => Promise<unknown>;

async function derouler(executer: Executer, etapes: Etape[]): Promise<void> {
  for (const [i, e] of etapes.entries()) {
    const quoi = `étape ${i + 1} : ${e.commande} ${JSON.stringify(e.arguments)}`;
    const resultat = await executer(e.commande, argumentsDe(e)).then(
      (reponse) => ({ reponse }),
      (raison: unknown) => ({ echec: raison instanceof Error ? raison.message : String(raison) }),
    );
    if (e.echec !== undefined) expect(resultat, quoi).toEqual({ echec: e.echec });
    else expect('reponse' in resultat ? { reponse: sansHorodatage(resultat.reponse) } : resultat, quoi).toEqual({ reponse: developper(e.reponse) });
  }
}

describe('la file en mémoire suit la table de cas de la station', () => {
  for (const c of table.cas) {
    it(c.quoi, async () => {
      const etat = etatFileVide();
      const file = creerFileMemoire(() => etat);
      await derouler(async (commande, args) => (file[commande] as (a: unknown) => unknown)(args), c.etapes);
    });
  }
});

// The browser keeps no history of sent sales: the cases that read it are the station's alone there.
describe('la file du poste ouvert dans un navigateur suit la même table', () => {
  beforeEach(viderFileMemoire);
  for (const c of table.cas.filter((x) => x.etapes.every((e) => e.commande !== 'file_historique'))) {
    it(c.quoi, async () => {
      const s = stationNavigateur();
      await derouler((commande, args) => (s.invoke as (c: string, a: unknown) => Promise<unknown>)(commande, args), c.etapes);
    });
  }
});

describe('le double de la coquille suit la même table', () => {
  beforeEach(() => {
    installerNavigateurFactice();
    new Function(scriptDouble({}))();
  });
  for (const c of table.cas) {
    it(c.quoi, async () => {
      await derouler((commande, args) => window.__QUILLMARK__!.invoke(commande, args), c.etapes);
    });
  }
});
