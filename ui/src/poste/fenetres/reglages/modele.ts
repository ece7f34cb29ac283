// The settings window's own actions: the log export for support.

import { signal } from '@preact/signals';
import { dansCoquille, invoke } from '../../../pont/pont';
import { messageDe } from '../../donnees/joignable';
import { annoncer } from '../../composants/avis';

export const HORS_POSTE = 'Les réglages de la machine se règlent depuis l\'application du poste.';
export const JOURNAUX_HORS_POSTE = 'Les journaux n\'existent que dans l\'application du poste.';

export const fichierJournaux = signal<string | null>(null);
export const exportEnCours = signal(false);

export async function exporterJournaux(): Promise<void> {
  if (exportEnCours.value) return;
  exportEnCours.value = true;
  try {
    if (!dansCoquille()) throw new Error(JOURNAUX_HORS_POSTE);
    const chemin = await invoke('journaux_exporter');
    fichierJournaux.value = chemin;
    annoncer({ ton: 'succes', titre: 'Journaux exportés', detail: chemin });
  } catch (e) {
    annoncer({ ton: 'erreur', titre: 'Export impossible', detail: messageDe(e) });
  } finally {
    exportEnCours.value = false;
  }
}
