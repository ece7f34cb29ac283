// The station's stand-ins against the refusals and answers the station gives
// (tests/donnees/commandes_cas.json, run by tests/commandes_test.cpp too): the browser's station
// and the shell double, installed as browser pages install it, from its init script's text.
import { readFileSync } from 'node:fs';
import { beforeEach, describe, expect, it } from 'vitest';
import { installerNavigateurFactice } from '../essai/navigateurFactice';
import { REGLAGES_IMPRESSION_DEFAUT } from '../regles/impression/impression';
import type { NomCommande } from './commandes';
import { scriptDouble } from './double';
import { HORS_COQUILLE, REGLAGE_HORS_POSTE, stationNavigateur } from './navigateur';
import { station } from './pont';

interface Etape {
  commande: NomCommande;
  arguments: Record<string, unknown>;
  reponse?: unknown;
  echec?: string;
}
interface Cas {
  quoi: string;
  etapes: Etape[];
}
const doc = JSON.parse(readFileSync(new URL('../../../tests/donnees/commandes_cas.json', import.meta.url), 'utf8')) as {
  arguments: Etape[];
  caissiers: Cas[];
  reglages: Cas[];
};

type Appel = (commande: NomCommande, args: Record<string, unknown>) => Promise<unknown>;

const issue = (appel: Appel, e: Etape) =>
  appel(e.commande, e.arguments).then(
    (reponse) => ({ reponse }),
    (raison: unknown) => ({ echec: raison instanceof Error ? raison.message : String(raison) }),
  );

async function derouler(appel: Appel, etapes: Etape[]): Promise<void> {
  for (const [i, e] of etapes.entries()) {
    const attendu = e.echec !== undefined ? { echec: e.echec } : { reponse: e.reponse };
    expect(await issue(appel, e), `étape ${i + 1} : ${e.commande} ${JSON.stringify(e.arguments)}`).toEqual(attendu);
  }
}

const parLaStation: Appel = (commande, args) => (station().invoke as (c: string, a: unknown) => Promise<unknown>)(commande, args);

beforeEach(installerNavigateurFactice);

describe('le double de la coquille répond comme la station', () => {
  beforeEach(() => new Function(scriptDouble({}))());

  it('refuse les arguments mal formés avec le texte de la conversion', async () => {
    for (const e of doc.arguments) expect(await issue(parLaStation, e), JSON.stringify(e.arguments)).toEqual({ echec: e.echec });
  });

  for (const c of [...doc.caissiers, ...doc.reglages]) {
    it(c.quoi, () => derouler(parLaStation, c.etapes));
  }
});

describe('le poste ouvert dans un navigateur', () => {
  const navigateur: Appel = (commande, args) => (stationNavigateur().invoke as (c: string, a: unknown) => Promise<unknown>)(commande, args);

  it('refuse les arguments mal formés avec le texte de la conversion', async () => {
    for (const e of doc.arguments) expect(await issue(navigateur, e), JSON.stringify(e.arguments)).toEqual({ echec: e.echec });
  });

  it("garde les réglages d'impression par défaut de la station et refuse d'en changer", async () => {
    const [lire, enregistrer] = [doc.reglages[0]!.etapes[0]!, doc.reglages[0]!.etapes[3]!];
    expect(lire.commande).toBe('impression_reglages_lire');
    expect(REGLAGES_IMPRESSION_DEFAUT).toEqual(lire.reponse);
    expect(await issue(navigateur, lire)).toEqual({ reponse: lire.reponse });
    expect(await issue(navigateur, enregistrer)).toEqual({ echec: REGLAGE_HORS_POSTE });
  });

  it("n'a pas de caissiers ni de code sur la machine", async () => {
    const [definir, verifier] = [doc.caissiers[0]!.etapes[0]!, doc.caissiers[0]!.etapes[1]!];
    expect(await issue(navigateur, { commande: 'caissiers_lister', arguments: {} })).toEqual({ reponse: [] });
    expect(await issue(navigateur, definir)).toEqual({ echec: HORS_COQUILLE });
    expect(await issue(navigateur, verifier)).toEqual({ echec: HORS_COQUILLE });
  });
});
