// The settings window's own actions: the log export for support.

import { computed, signal } from '@preact/signals';
import { invoke } from '../../../pont/pont';
import { messageDe } from '../../donnees/joignable';
import { annoncer } from '../../composants/avis';
import { utilisateur } from '../../connexion/session';

export const HORS_POSTE = 'Les réglages de la machine se règlent depuis l\'application du poste.';
export { JOURNAUX_HORS_POSTE } from '../../../pont/navigateur';

// The export's path is shown to whoever made it, never to the next cashier at this station.
const exporte = signal<{ userId: string | null; chemin: string } | null>(null);
export const fichierJournaux = computed(() => {
  const e = exporte.value;
  return e && e.userId === (utilisateur.value?.id ?? null) ? e.chemin : null;
});
export const exportEnCours = signal(false);

export async function exporterJournaux(): Promise<void> {
  if (exportEnCours.value) return;
  exportEnCours.value = true;
  try {
    const chemin = await invoke('journaux_exporter');
    exporte.value = { userId: utilisateur.value?.id ?? null, chemin };
    annoncer({ ton: 'succes', titre: 'Journaux exportés', detail: chemin });
  } catch (e) {
    annoncer({ ton: 'erreur', titre: 'Export impossible', detail: messageDe(e) });
  } finally {
    exportEnCours.value = false;
  }
}
