// The blocked station: revoked remotely, or its version no longer accepted.
import { useState } from 'preact/hooks';
import { espaceCourant } from '../racine/etat';
import { evaluerEspace } from '../racine/evaluation';
import { deconnecter } from '../racine/sortie';
import type { VerdictPoste } from '../donnees/signalement';
import { erreurObligatoire, etapeObligatoire, installerObligatoire } from '../racine/majObligatoire';

export function textesBlocage(v: Extract<VerdictPoste, { statut: 'revoque' | 'mise_a_jour' }>) {
  if (v.statut === 'revoque') {
    return {
      surTitre: 'Poste retiré',
      titre: "Ce poste n'est plus autorisé.",
      texte: v.motif
        ? `Le responsable de l'espace l'a retiré : « ${v.motif} ». Lui seul peut le remettre en service, depuis Quillmark web → Paramètres → Postes de caisse.`
        : "Le responsable de l'espace l'a retiré. Lui seul peut le remettre en service, depuis Quillmark web → Paramètres → Postes de caisse.",
    };
  }
  return {
    surTitre: 'Mise à jour obligatoire',
    titre: 'Cette version du poste n\'est plus acceptée.',
    texte: v.versionMinimale
      ? `Installez la version ${v.versionMinimale} ou plus récente pour reprendre la caisse. Les ventes en attente sont gardées.`
      : 'Installez la dernière version pour reprendre la caisse. Les ventes en attente sont gardées.',
  };
}

export function PosteBloque({ verdict }: { verdict: Extract<VerdictPoste, { statut: 'revoque' | 'mise_a_jour' }> }) {
  const [verification, setVerification] = useState(false);
  const t = textesBlocage(verdict);
  const verifier = async () => {
    const e = espaceCourant.value;
    if (!e) return;
    setVerification(true);
    await evaluerEspace(e).finally(() => setVerification(false));
  };
  return (
    <div class="carte bloque">
      <p class="sur-titre">{t.surTitre}</p>
      <h2>{t.titre}</h2>
      <p>{t.texte}</p>
      <div class="rangee">
        {verdict.statut === 'mise_a_jour' && (
          <button type="button" class="principal" disabled={etapeObligatoire.value !== null} onClick={() => void installerObligatoire()}>
            Installer la mise à jour
          </button>
        )}
        <button type="button" disabled={verification} onClick={() => void verifier()}>
          {verification ? 'Vérification auprès de Quillmark…' : 'Vérifier à nouveau'}
        </button>
        <button type="button" onClick={() => void deconnecter()}>Changer de compte</button>
      </div>
      {/* An install's progress and failure belong to the update screen, not to a station withdrawn since. */}
      {verdict.statut === 'mise_a_jour' && etapeObligatoire.value && <p role="status">{etapeObligatoire.value}</p>}
      {verdict.statut === 'mise_a_jour' && erreurObligatoire.value && <p class="erreur" role="alert">{erreurObligatoire.value}</p>}
    </div>
  );
}
