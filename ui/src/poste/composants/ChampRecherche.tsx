// The search field of a list or a scanner: its label, a hint, a button that empties it, and Enter
// for the scanned code. Matching is the list's business (`regles/commun/recherche.ts`).

import type { Ref } from 'preact';
import './champ-recherche.css';

interface Props {
  libelle: string;
  indication: string;
  valeur: string;
  surSaisie(valeur: string): void;
  /** Enter, with the field's text; answering true empties the field (the code was found). */
  surEntree?(valeur: string): boolean | void;
  champ?: Ref<HTMLInputElement>;
  /** A class of the window's layout, on the field's box. */
  classe?: string;
}

export function ChampRecherche({ libelle, indication, valeur, surSaisie, surEntree, champ, classe }: Props) {
  return (
    <div class={classe ? `champ-recherche ${classe}` : 'champ-recherche'}>
      <input
        ref={champ}
        type="search"
        aria-label={libelle}
        placeholder={indication}
        value={valeur}
        onInput={(e) => surSaisie(e.currentTarget.value)}
        onKeyDown={(e) => {
          if (e.key !== 'Enter' || !surEntree) return;
          e.preventDefault();
          if (surEntree(e.currentTarget.value) === true) {
            // A scanner may type faster than the page renders: the field itself is emptied too.
            e.currentTarget.value = '';
            surSaisie('');
          }
        }}
      />
      {valeur !== '' && (
        <button type="button" class="champ-recherche-vider" aria-label="Vider la recherche" onClick={() => surSaisie('')}>
          ×
        </button>
      )}
    </div>
  );
}
