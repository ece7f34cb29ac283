// The keypad of a quantity (count, correction): digits, a decimal comma and erase, big enough for a
// thumb. The field next to it stays typeable; the keypad only edits the same text.

import { toucheQuantite } from '../../regles/stock/catalogue';

interface Props {
  saisie: string;
  surSaisie(saisie: string): void;
  desactive?: boolean;
}

const TOUCHES = ['7', '8', '9', '4', '5', '6', '1', '2', '3', ',', '0', '⌫'];

export function PaveQuantite({ saisie, surSaisie, desactive }: Props) {
  return (
    <div class="pave-quantite" role="group" aria-label="Pavé numérique">
      {TOUCHES.map((t) => (
        <button
          type="button"
          key={t}
          class="pave-touche"
          disabled={desactive}
          aria-label={t === '⌫' ? 'Effacer un chiffre' : t === ',' ? 'Virgule' : t}
          onMouseDown={(e) => e.preventDefault()}
          onClick={() => surSaisie(toucheQuantite(saisie, t))}
        >
          {t}
        </button>
      ))}
    </div>
  );
}
