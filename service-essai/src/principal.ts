// Command line: starts the stand-in service with the demo shop.
//   tsx src/principal.ts [--port 54321] [--donnees fichier.json|DOSSIER] [--vide] [--maintenant 2027-03-15T09:00:00Z] [--base memoire|postgres]
// --donnees: a .json file (in memory), or a folder (in memory its donnees.json, on PostgreSQL its
// kept cluster). TERM or INT stops the service and the clusters it started.
import { parseArgs } from 'node:util';
import { reglagesEnvironnement } from './reglages.ts';
import { arreterGrappe } from './postgres/grappe.ts';
import { lieuDonnees, ServiceEssai } from './serveur.ts';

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
const base = values.base ?? process.env.SERVICE_ESSAI_BASE ?? 'memoire';
if (base !== 'memoire' && base !== 'postgres') {
  console.error(`Base inconnue : ${base} (attendu : memoire ou postgres)`);
  process.exit(2);
}
const donnees = values.donnees ?? env.fichierDonnees;
if (base === 'postgres' && donnees && !lieuDonnees(donnees).dossierGrappe) {
  console.error(`Avec --base postgres, --donnees attend un dossier (le groupe PostgreSQL y est gardé), pas un fichier .json : ${donnees}`);
  process.exit(2);
}
const service = new ServiceEssai({
  base,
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
