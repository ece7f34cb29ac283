// Command line: starts the stand-in service with the demo shop.
//   tsx src/principal.ts [--port 54321] [--donnees DOSSIER] [--vide] [--maintenant 2027-03-15T09:00:00Z]
// --donnees: a folder where the cluster is kept between runs (without it, a throwaway one). TERM or
// INT stops the service and the clusters it started.
import { parseArgs } from 'node:util';
import { reglagesEnvironnement } from './reglages.ts';
import { arreterGrappe } from './postgres/grappe.ts';
import { dossierGrappe, ServiceEssai } from './serveur.ts';

const { values } = parseArgs({
  options: {
    port: { type: 'string' },
    donnees: { type: 'string' },
    vide: { type: 'boolean', default: false },
    maintenant: { type: 'string' },
    base: { type: 'string' },
  },
});

const env = reglagesEnvironnement();
const port = values.port !== undefined ? Number(values.port) : env.port;
if (port !== undefined && (!Number.isInteger(port) || port < 0 || port > 65535)) {
  console.error(`Port invalide : ${values.port}`);
  process.exit(2);
}
if (values.maintenant !== undefined && Number.isNaN(Date.parse(values.maintenant))) {
  console.error(`Instant invalide : ${values.maintenant} (attendu : ISO 8601, par exemple 2027-03-15T09:00:00Z)`);
  process.exit(2);
}
// The data live in PostgreSQL only; `--base postgres`, from when there was a choice, still means that.
if (values.base !== undefined && values.base !== 'postgres') {
  console.error(`Base inconnue : ${values.base} (le service d'essai tient ses données dans PostgreSQL seulement)`);
  process.exit(2);
}
const donnees = values.donnees ?? env.fichierDonnees;
if (donnees && !dossierGrappe(donnees)) {
  console.error(`--donnees attend un dossier (le groupe PostgreSQL y est gardé), pas un fichier : ${donnees}`);
  process.exit(2);
}
const service = new ServiceEssai({
  ...env, ...(port !== undefined ? { port } : {}),
  ...(values.donnees ? { fichierDonnees: values.donnees } : {}),
  ...(values.maintenant ? { maintenant: values.maintenant } : {}),
  donnees: values.vide ? 'vide' : 'demo',
});
// Before the start: a TERM while the cluster starts must stop it too.
let arret: Promise<void> | null = null;
const arreter = () => {
  arret ??= (async () => {
    await service.arreter().catch((e) => console.error(`Arrêt du service d'essai : ${(e as Error).message}`));
    await arreterGrappe();
    process.exit(0);
  })();
};
process.on('SIGINT', arreter);
process.on('SIGTERM', arreter);

try {
  const url = await service.demarrer();
  console.log(`service d'essai à l'écoute sur ${url}`);
} catch (e) {
  console.error(`Le service d'essai n'a pas pu démarrer : ${(e as Error).message}`);
  process.exit(1);
}
