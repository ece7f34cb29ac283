// One till in Node, for the replay benchmark and the replay's crash campaign: the till page's own
// queue controller (ui/src/poste/racine/synchro.ts) and its hosted client, signed in as
// one cashier of one workspace. Bundled by `bundle.ts` (which fixes the service's address as the
// page's build does) and started as a child process with an IPC channel:
//
//   parent → { genre: 'preparer', n }   sign in, open the cash session, queue n counter sales
//   child  → { genre: 'pret', references }
//   parent → { genre: 'rejouer' }       sign in if needed, replay until nothing waits (the 30-second
//                                       tick, without its wait)
//   child  → { genre: 'rejeu' }         the replay starts
//   child  → { genre: 'fini', debut, fin, restantes, relances, cpuMs }
//
// With QUILLMARK_POSTE_COMMANDE set, the queue is the station's own (a `poste-commande --flux`
// process on the data folder of XDG_DATA_HOME), reached through the bridge as in the shell;
// otherwise it is the page's memory queue.

import { installerNavigateurFactice } from '../../ui/src/essai/navigateurFactice';
import { brancherStation } from './station';

installerNavigateurFactice();
// The till's window: shown and focused.
(globalThis as unknown as { document: unknown }).document = { visibilityState: 'visible', hasFocus: () => true, addEventListener() {}, removeEventListener() {} };
// The page's WebSocket (Node 20 has none; the hosted client builds its realtime client at once).
(globalThis as unknown as { WebSocket: unknown }).WebSocket ??= (await import('ws')).WebSocket;
const station = process.env.QUILLMARK_POSTE_COMMANDE ? brancherStation(process.env.QUILLMARK_POSTE_COMMANDE) : null;

const { hote } = await import('../../ui/src/poste/hote/client');
const { utilisateur } = await import('../../ui/src/poste/connexion/session');
const { espaceCourant } = await import('../../ui/src/poste/racine/etat');
const { enAttente, synchroniser, porteeCourante } = await import('../../ui/src/poste/racine/synchro');
const { ajouterALaFile, lireFile } = await import('../../ui/src/poste/donnees/file');
const { lireCatalogue } = await import('../../ui/src/poste/donnees/catalogue');
const { lireSessionOuverte, ouvrirSessionCaisse } = await import('../../ui/src/poste/donnees/sessionsCaisse');
const { ajouterAuPanier } = await import('../../ui/src/regles/vente/panier');
const { totauxPanier } = await import('../../ui/src/regles/vente/totaux');
const { construireVenteEnFile } = await import('../../ui/src/regles/vente/vente');

type Message = { genre: 'preparer'; n: number } | { genre: 'rejouer' } | { genre: 'arreter' } | { genre: 'etat' };

// The requests to the service under way and the last ones answered, for the campaign's report on a
// till that marks nothing.
const requetes = new Map<number, { url: string; debut: number }>();
let numeroRequete = 0;
const dernieres: string[] = [];
const fetchOrigine = globalThis.fetch;
globalThis.fetch = (async (entree: Parameters<typeof fetch>[0], options?: Parameters<typeof fetch>[1]) => {
  const n = ++numeroRequete;
  const brute = typeof entree === 'string' ? entree : entree instanceof URL ? entree.href : entree.url;
  const url = brute.replace(/\?.*$/, '').replace(/^.*\/(rest|auth)\/v1\//, '');
  const debut = Date.now();
  requetes.set(n, { url, debut });
  const noter = (issue: string) => {
    dernieres.push(`${url} ${issue} ${Date.now() - debut} ms`);
    if (dernieres.length > 8) dernieres.shift();
  };
  try {
    const r = await fetchOrigine(entree, options);
    noter(String(r.status));
    return r;
  } catch (e) {
    noter(e instanceof Error ? e.message : String(e));
    throw e;
  } finally {
    requetes.delete(n);
  }
}) as typeof fetch;

const envoyer = (m: unknown) => {
  if (process.connected) process.send?.(m);
};
// The parent gone, the till goes too.
process.on('disconnect', () => {
  station?.fermer();
  process.exit(0);
});

/** The session kept by the station when there is one (a till opened again), else a sign-in. */
async function connecter() {
  const email = process.env.CAISSE_EMAIL!;
  let user = (await hote().auth.getSession()).data.session?.user ?? null;
  if (!user) {
    const { data, error } = await hote().auth.signInWithPassword({ email, password: process.env.CAISSE_MOT_DE_PASSE! });
    if (error || !data.user) throw new Error(`connexion de ${email} : ${error?.message ?? 'sans utilisateur'}`);
    user = data.user;
  }
  utilisateur.value = user;
  const org = process.env.CAISSE_ORG!;
  espaceCourant.value = { kind: 'org', organizationId: org, role: 'cashier', nom: 'Maquis' };
  const espace = espaceCourant.value;
  if (!(await lireSessionOuverte(espace, user.id))) await ouvrirSessionCaisse(espace, 0);
  return espace;
}

/** n sales as the counter builds them: two to four lines from the catalogue, paid in cash. */
async function mettreEnFile(n: number): Promise<string[]> {
  const espace = espaceCourant.value!;
  const catalogue = (await lireCatalogue(espace, null)).filter((p) => p.packagings.length === 0 && p.optionGroups.length === 0);
  const portee = porteeCourante()!;
  const references: string[] = [];
  const depart = Date.now() - n * 60_000;
  for (let i = 0; i < n; i++) {
    let lignes: ReturnType<typeof ajouterAuPanier> = [];
    for (let k = 0; k < 2 + (i % 3); k++) {
      const produit = catalogue[(i * 7 + k * 3) % catalogue.length]!;
      lignes = ajouterAuPanier(lignes, { produit, unitPrice: produit.unitPrice });
    }
    const totaux = totauxPanier(lignes, 0);
    const vente = construireVenteEnFile({
      reference: crypto.randomUUID(),
      maintenant: new Date(depart + i * 60_000),
      organizationId: espace.kind === 'org' ? espace.organizationId : null,
      lignes,
      moyen: 'cash',
      recu: Math.ceil(totaux.total / 1000) * 1000,
      totaux,
      clientId: null,
      nomLibre: '',
      note: '',
      priceListId: null,
    });
    await ajouterALaFile(portee, vente);
    references.push(vente.reference);
  }
  return references;
}

/** Replays until nothing waits, as the page's tick would, without waiting for it. */
async function rejouer() {
  const debut = Date.now();
  const cpu = process.cpuUsage();
  envoyer({ genre: 'rejeu' });
  let relances = 0;
  await synchroniser();
  while (enAttente.value.length > 0) {
    relances++;
    await new Promise((r) => setTimeout(r, 200));
    await synchroniser();
  }
  const fin = Date.now();
  const { user, system } = process.cpuUsage(cpu);
  const restantes = (await lireFile(porteeCourante()!)).length;
  envoyer({ genre: 'fini', debut, fin, restantes, relances, cpuMs: (user + system) / 1000 });
}

process.on('message', (m: Message) => {
  void (async () => {
    try {
      if (m.genre === 'preparer') {
        await connecter();
        envoyer({ genre: 'pret', references: m.n > 0 ? await mettreEnFile(m.n) : [] });
      } else if (m.genre === 'etat') {
        const { synchronisation } = await import('../../ui/src/poste/racine/synchro');
        envoyer({
          genre: 'etat',
          synchronisation: synchronisation.value,
          enAttente: enAttente.value.length,
          station: station?.enCours() ?? [],
          journal: station?.journal() ?? [],
          dernieres,
          service: [...requetes.values()].map((r) => ({ url: r.url, ms: Date.now() - r.debut })),
        });
      } else if (m.genre === 'rejouer') {
        if (!utilisateur.value) await connecter();
        await rejouer();
      } else {
        station?.fermer();
        process.exit(0);
      }
    } catch (e) {
      envoyer({ genre: 'erreur', message: e instanceof Error ? e.message : String(e) });
    }
  })();
});
envoyer({ genre: 'demarre' });
