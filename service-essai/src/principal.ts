// Command line: starts the stand-in service with the demo shop.
//   tsx src/principal.ts [--port 54321] [--donnees fichier.json] [--vide]
import { parseArgs } from 'node:util';
import { reglagesEnvironnement } from './reglages.ts';
import { ServiceEssai } from './serveur.ts';

const { values } = parseArgs({
  options: {
    port: { type: 'string' },
    donnees: { type: 'string' },
    vide: { type: 'boolean', default: false },
  },
});

const env = reglagesEnvironnement();
const port = values.port !== undefined ? Number(values.port) : env.port;
if (port !== undefined && (!Number.isInteger(port) || port < 0 || port > 65535)) {
  console.error(`Port invalide : ${values.port}`);
  process.exit(2);
}
const service = new ServiceEssai({
  ...env, ...(port !== undefined ? { port } : {}),
  ...(values.donnees ? { fichierDonnees: values.donnees } : {}),
  donnees: values.vide ? 'vide' : 'demo',
});
try {
  const url = await service.demarrer();
  console.log(`service d'essai à l'écoute sur ${url}`);
} catch (e) {
  console.error(`Le service d'essai n'a pas pu démarrer : ${(e as Error).message}`);
  process.exit(1);
}

const arreter = async () => {
  await service.arreter();
  process.exit(0);
};
process.on('SIGINT', () => void arreter());
process.on('SIGTERM', () => void arreter());
