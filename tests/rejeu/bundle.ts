// Builds the Node till of `caisse.ts` into one file, with the hosted service's address and key fixed
// as the page's own build fixes them (`import.meta.env.POSTE_*`), and starts tills from it.

import { fork, type ChildProcess } from 'node:child_process';
import { createRequire } from 'node:module';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const ici = dirname(fileURLToPath(import.meta.url));
export const RACINE = resolve(ici, '../..');

export async function construireCaisse(serviceUrl: string, serviceCle: string): Promise<string> {
  const esbuild = createRequire(join(RACINE, 'service-essai/package.json'))('esbuild') as typeof import('esbuild');
  const sortie = join(mkdtempSync(join(tmpdir(), 'quillmark-caisse-')), 'caisse.mjs');
  await esbuild.build({
    entryPoints: [join(ici, 'caisse.ts')],
    outfile: sortie,
    bundle: true,
    platform: 'node',
    format: 'esm',
    target: 'node20',
    nodePaths: [join(RACINE, 'ui/node_modules'), join(RACINE, 'service-essai/node_modules')],
    // Vite's order: a module "avis" is avis.ts, not the Avis.tsx beside it.
    resolveExtensions: ['.mjs', '.js', '.mts', '.ts', '.jsx', '.tsx', '.json'],
    define: {
      'import.meta.env': JSON.stringify({ POSTE_SERVICE_URL: serviceUrl, POSTE_SERVICE_CLE: serviceCle, POSTE_SITE_URL: `${serviceUrl}/site` }),
    },
    // CommonJS packages (ws) require Node's own modules.
    banner: { js: "import { createRequire as __creerRequire } from 'node:module'; const require = __creerRequire(import.meta.url);" },
    logLevel: 'error',
  });
  return sortie;
}

export interface Caissier { email: string; motDePasse: string; org: string }

/** A till process; `donnees` given: the station's queue in that data folder, else the memory queue. */
export function lancerCaisse(fichier: string, c: Caissier, station?: { posteCommande: string; donnees: string }): ChildProcess {
  const env: NodeJS.ProcessEnv = { ...process.env, CAISSE_EMAIL: c.email, CAISSE_MOT_DE_PASSE: c.motDePasse, CAISSE_ORG: c.org };
  delete env.QUILLMARK_POSTE_COMMANDE;
  if (station) {
    env.QUILLMARK_POSTE_COMMANDE = station.posteCommande;
    env.XDG_DATA_HOME = station.donnees;
    env.QUILLMARK_POSTE_SANS_TROUSSEAU = '1';
  }
  // Its own process group: a kill takes the till and its station together.
  // Plain Node (not the loader this process may run under).
  return fork(fichier, [], { env, detached: true, execArgv: [], stdio: ['ignore', 'inherit', 'inherit', 'ipc'] });
}

export type MessageCaisse =
  | { genre: 'demarre' }
  | { genre: 'pret'; references: string[] }
  | { genre: 'rejeu' }
  | { genre: 'fini'; debut: number; fin: number; restantes: number; relances: number; cpuMs: number }
  | { genre: 'etat'; synchronisation: boolean; enAttente: number; station: { commande: string; ms: number }[]; journal: string[]; dernieres: string[]; service: { url: string; ms: number }[] }
  | { genre: 'erreur'; message: string };

/** The next message of this kind from the till (an error message or its exit rejects). */
export function attendreMessage<G extends MessageCaisse['genre']>(p: ChildProcess, genre: G): Promise<Extract<MessageCaisse, { genre: G }>> {
  return new Promise((ok, ko) => {
    const surMessage = (m: MessageCaisse) => {
      if (m.genre === genre) fin(() => ok(m as Extract<MessageCaisse, { genre: G }>));
      else if (m.genre === 'erreur') fin(() => ko(new Error(m.message)));
    };
    const surSortie = (code: number | null, signal: string | null) => fin(() => ko(new Error(`caisse arrêtée (${signal ?? code})`)));
    const fin = (f: () => void) => {
      p.off('message', surMessage);
      p.off('exit', surSortie);
      f();
    };
    p.on('message', surMessage);
    p.on('exit', surSortie);
  });
}
