// The bottom bar: "Accueil" and one tab per open window, each with its close button.

import { texteFenetresOuvertes, tuile } from '../../regles/accueil/accueil';
import { fenetresOuvertes, fenetreVisible, fermerFenetre, montrerAccueil, ouvrirFenetre } from './fenetres';

export function Onglets() {
  const ouvertes = fenetresOuvertes.value;
  return (
    <nav class="onglets" aria-label="Fenêtres ouvertes">
      <button type="button" class="onglet" aria-current={fenetreVisible.value === null ? 'page' : undefined} onClick={montrerAccueil}>
        Accueil
      </button>
      {ouvertes.map((id) => {
        const libelle = tuile(id)?.libelle ?? id;
        return (
          <span class="onglet-groupe" key={id}>
            <button type="button" class="onglet" aria-current={fenetreVisible.value === id ? 'page' : undefined} onClick={() => ouvrirFenetre(id)}>
              {libelle}
            </button>
            <button type="button" class="onglet-fermer" aria-label={`Fermer ${libelle}`} title={`Fermer ${libelle}`} onClick={() => fermerFenetre(id)}>
              ×
            </button>
          </span>
        );
      })}
      <span class="espaceur" />
      <span class="discret onglets-compte">{texteFenetresOuvertes(ouvertes.length)}</span>
    </nav>
  );
}
