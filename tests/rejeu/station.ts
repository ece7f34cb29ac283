// The station behind a till driven outside its window: a `poste-commande --flux` process on the
// data folder of XDG_DATA_HOME, put in place of the shell's bridge (`window.__QUILLMARK__`), so the
// page's modules reach the station's own commands, one at a time and in order as they are asked.

import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import type { CoquilleQuillmark } from '../../ui/src/pont/coquille';

export interface Station {
  fermer(): void;
  /** The commands asked and not yet answered, oldest first, with their age in ms. */
  enCours(): { commande: string; ms: number }[];
  /** The page's last log lines. */
  journal(): string[];
}

export function brancherStation(posteCommande: string): Station {
  const processus = spawn(posteCommande, ['--flux'], { stdio: ['pipe', 'pipe', 'inherit'] });
  const lignes: string[] = [];
  const attente: Array<{ ok: (v: unknown) => void; ko: (e: Error) => void; commande: string; debut: number }> = [];
  const perdue = (raison: string) => {
    for (const a of attente.splice(0)) a.ko(new Error(raison));
  };
  createInterface({ input: processus.stdout! }).on('line', (ligne) => {
    const a = attente.shift();
    if (!a) return;
    const r = JSON.parse(ligne) as { ok?: unknown; erreur?: string };
    if ('erreur' in r) a.ko(new Error(r.erreur));
    else a.ok(r.ok ?? null);
  });
  processus.on('exit', () => perdue('Base locale injoignable : le poste s\'est arrêté.'));

  const coquille: CoquilleQuillmark = {
    fenetre: 'main',
    invoke<T>(commande: string, args: Record<string, unknown> = {}) {
      return new Promise<T>((ok, ko) => {
        if (processus.exitCode !== null || processus.signalCode !== null) {
          ko(new Error('Base locale injoignable : le poste s\'est arrêté.'));
          return;
        }
        attente.push({ ok: ok as (v: unknown) => void, ko, commande, debut: Date.now() });
        processus.stdin!.write(`${JSON.stringify({ commande, arguments: args })}\n`);
      });
    },
    listen: async () => () => {},
    emit: async () => {},
    version: async () => '0.0.0',
    journal: async (niveau, message) => {
      lignes.push(`${new Date().toISOString()} ${niveau} ${message}`);
      if (lignes.length > 12) lignes.shift();
    },
    ouvrir: async () => {},
    redemarrer: async () => {},
    permissionNotifications: async () => 'denied',
    notifier: async () => {},
    liensDeLancement: async () => [],
  };
  (globalThis as unknown as { __QUILLMARK__: CoquilleQuillmark }).__QUILLMARK__ = coquille;
  return {
    fermer: () => processus.stdin!.end(),
    enCours: () => attente.map((a) => ({ commande: a.commande, ms: Date.now() - a.debut })),
    journal: () => [...lignes],
  };
}
