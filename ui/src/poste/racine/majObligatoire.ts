// The compulsory update of a blocked station: the same check and installation as the settings
// window, with the blocked screen's own progress lines.

import { signal } from '@preact/signals';
import { capacites, version } from '../../pont/pont';
import { AUCUNE_VERSION, MAJ_HORS_POSTE, texteEchecInstallation, texteEtapeObligatoire } from '../../regles/maj/maj';
import { installerMiseAJour, rechercherMiseAJour } from '../accueil/miseAJour';
import { messageDe } from '../donnees/joignable';

export const etapeObligatoire = signal<string | null>(null);
export const erreurObligatoire = signal<string | null>(null);

export async function installerObligatoire(): Promise<void> {
  if (etapeObligatoire.peek() !== null) return;
  erreurObligatoire.value = null;
  if (!capacites().majs) {
    erreurObligatoire.value = MAJ_HORS_POSTE;
    return;
  }
  etapeObligatoire.value = texteEtapeObligatoire({ etape: 'recherche' });
  let trouvee: string | null = null;
  try {
    const m = await rechercherMiseAJour('manuel');
    if (!m) {
      etapeObligatoire.value = null;
      erreurObligatoire.value = AUCUNE_VERSION;
      return;
    }
    trouvee = m.version;
    await installerMiseAJour(m.version, (t, verifiee) => {
      etapeObligatoire.value = texteEtapeObligatoire(
        verifiee ? { etape: 'installation' } : { etape: 'telechargement', version: m.version, telechargement: t },
      );
    });
  } catch (e) {
    etapeObligatoire.value = null;
    erreurObligatoire.value = trouvee === null ? messageDe(e) : texteEchecInstallation(messageDe(e), await version());
  }
}
