// The amount keypad (counted cash, client payments, the opening float): the typed amount shown in
// large tabular figures, the twelve keys, "Effacer" and the key that removes the last digit. The
// field stays typeable from a keyboard; both edit the same text.

import { formaterMontant, lireMontant, type Devise } from '../../regles/commun/montants';
import { saisieClavier, TOUCHES_CLAVIER, toucherClavier, type ToucheClavier } from '../../regles/caisse/caisse';
import './pave-montant.css';

interface Props {
  /** The field's label ("Espèces comptées dans le tiroir", "Montant du règlement"…). */
  libelle: string;
  saisie: string;
  surSaisie(saisie: string): void;
  /** The field's hint while nothing is typed ("Facultatif"). */
  indication?: string;
  devise?: Devise;
  desactive?: boolean;
}

export function PaveMontant({ libelle, saisie, surSaisie, indication, devise = 'XAF', desactive }: Props) {
  const toucher = (t: ToucheClavier) => surSaisie(toucherClavier(saisie, t));
  return (
    <div class="pave-montant" role="group" aria-label={libelle}>
      <div class="pave-montant-champ">
        <label>
          <span>{libelle}</span>
          <input
            inputMode="decimal"
            autocomplete="off"
            value={saisie}
            placeholder={indication}
            disabled={desactive}
            onInput={(e) => surSaisie(saisieClavier(e.currentTarget.value))}
          />
        </label>
        <output class="montant" aria-live="polite">{saisie.trim() === '' ? '' : formaterMontant(lireMontant(saisie), devise)}</output>
      </div>
      <div class="pave-montant-touches">
        {TOUCHES_CLAVIER.map((t) => (
          <button type="button" key={t} class="pave-touche" disabled={desactive} onMouseDown={(e) => e.preventDefault()} onClick={() => toucher(t)}>
            {t}
          </button>
        ))}
        <button type="button" class="pave-touche pave-effacer" disabled={desactive || saisie === ''} onMouseDown={(e) => e.preventDefault()} onClick={() => toucher('Effacer')}>
          Effacer
        </button>
        <button
          type="button"
          class="pave-touche pave-retour"
          aria-label="Retirer le dernier chiffre"
          title="Retirer le dernier chiffre"
          disabled={desactive || saisie === ''}
          onMouseDown={(e) => e.preventDefault()}
          onClick={() => toucher('Retirer le dernier chiffre')}
        >
          ⌫
        </button>
      </div>
    </div>
  );
}
