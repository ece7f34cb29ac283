// Section "Mises à jour" of the settings window.

import { useEffect } from 'preact/hooks';
import { A_JOUR, TEXTE_REGLAGES } from '../../../regles/maj/maj';
import { erreurRecherche, miseAJour, rechercheEnCours, rechercheFaite } from '../../accueil/miseAJour';
import { Dialogue } from '../../composants/Dialogue';
import {
  confirmation,
  demanderInstallation,
  echecInstallation,
  installerMaintenant,
  lireVersionPoste,
  plusTard,
  progression,
  rechercherAMain,
  versionPoste,
} from './misesAJour';

export function SectionMisesAJour() {
  useEffect(() => {
    void lireVersionPoste();
  }, []);
  const m = miseAJour.value;
  const erreur = erreurRecherche.value;
  const enCours = progression.value !== null;
  const c = confirmation.value;
  return (
    <section class="section-reglages" aria-labelledby="reglages-maj">
      <h2 id="reglages-maj">Mises à jour</h2>
      <p>Version {versionPoste.value ?? '…'}</p>
      <p class="discret">{TEXTE_REGLAGES}</p>
      {erreur ? (
        <p class="erreur" role="alert">{erreur}</p>
      ) : m ? (
        <div class="maj-disponible">
          <p><strong>Version {m.version} disponible</strong></p>
          {m.notes && <p class="maj-notes">{m.notes}</p>}
          <button type="button" class="principal" disabled={enCours} onClick={() => void demanderInstallation()}>
            Installer et redémarrer
          </button>
        </div>
      ) : (
        rechercheFaite.value && <p>{A_JOUR}</p>
      )}
      {progression.value && <p role="status">{progression.value}</p>}
      {echecInstallation.value && <p class="erreur" role="alert">{echecInstallation.value}</p>}
      <button type="button" disabled={rechercheEnCours.value || enCours} onClick={() => void rechercherAMain()}>
        Rechercher une mise à jour
      </button>
      {c && (
        <Dialogue
          titre={`Installer la version ${c.version} ?`}
          confirmer="Installer maintenant"
          annuler="Plus tard"
          surConfirmer={() => void installerMaintenant()}
          surAnnuler={plusTard}
        >
          <p>{c.texte}</p>
        </Dialogue>
      )}
    </section>
  );
}
