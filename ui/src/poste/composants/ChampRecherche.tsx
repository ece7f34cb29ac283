// The search field of a list: its label, a hint, and a button that empties it. Matching is the
// list's business (`regles/commun/recherche.ts`).

import './champ-recherche.css';

interface Props {
  libelle: string;
  indication: string;
  valeur: string;
  surSaisie(valeur: string): void;
}

export function ChampRecherche({ libelle, indication, valeur, surSaisie }: Props) {
  return (
    <div class="champ-recherche">
      <input type="search" aria-label={libelle} placeholder={indication} value={valeur} onInput={(e) => surSaisie(e.currentTarget.value)} />
      {valeur !== '' && (
        <button type="button" class="champ-recherche-vider" aria-label="Vider la recherche" onClick={() => surSaisie('')}>
          ×
        </button>
      )}
    </div>
  );
}
