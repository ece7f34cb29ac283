// A local update server for tests and trials: serves one folder over HTTP on 127.0.0.1 only
// (the manifest at /poste/latest.json, the packages beside it). Prints its address on the first
// line of its output, then serves until stopped.
//
//   node scripts/maj/serveur.mjs --dossier DOSSIER [--port N]     (port 0 or absent: a free one)
import { createReadStream } from 'node:fs';
import { stat } from 'node:fs/promises';
import { createServer } from 'node:http';
import { resolve, sep } from 'node:path';

const args = process.argv.slice(2);
const option = (nom) => {
  const i = args.indexOf(nom);
  return i >= 0 ? args[i + 1] : undefined;
};
const dossier = option('--dossier');
if (!dossier) {
  console.error('usage : node serveur.mjs --dossier DOSSIER [--port N]');
  process.exit(2);
}
const racine = resolve(dossier);
const port = Number(option('--port') ?? 0);

const serveur = createServer(async (req, res) => {
  const chemin = resolve(racine, '.' + decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname));
  if (req.method !== 'GET' || !(chemin + sep).startsWith(racine + sep) || chemin === racine) {
    res.writeHead(404).end();
    return;
  }
  try {
    const s = await stat(chemin);
    if (!s.isFile()) throw new Error('pas un fichier');
    const type = chemin.endsWith('.json') ? 'application/json' : 'application/octet-stream';
    res.writeHead(200, { 'content-type': type, 'content-length': s.size, 'cache-control': 'no-store' });
    createReadStream(chemin).pipe(res);
  } catch {
    res.writeHead(404).end();
  }
});
serveur.listen(port, '127.0.0.1', () => {
  console.log(`http://127.0.0.1:${serveur.address().port}`);
});
for (const s of ['SIGTERM', 'SIGINT']) process.on(s, () => serveur.close(() => process.exit(0)));
