// The cash-opening form, shared by the counter (no session open) and the wizard's first session:
// the counted float, typed in a field or on the amount keypad, then "Ouvrir la caisse". The caller
// opens the session; its error is shown and the amount stays.

import { useState, type ReactNode } from 'preact/compat';
import { formaterQuantite, grouperSaisie, lireMontant } from '../../regles/commun/montants';
import { TOUCHES_MONTANT, appuyer, retirerChiffre } from '../../regles/ouverture/fond';
import { messageDe } from '../donnees/joignable';

interface Props {
  titre: string;
  texte: string;
  /** Over the title (the wizard's "Pour de vrai, cette fois"). */
  surTitre?: string;
  fondInitial: string;
  /** The keypad with the amount shown in large, instead of a plain field. */
  avecPave?: boolean;
  ouvrir(fondSaisi: string): Promise<void>;
  /** A quieter way out, beside the main button. */
  secondaire?: ReactNode;
}

export function OuvertureCaisse({ titre, texte, surTitre, fondInitial, avecPave = false, ouvrir, secondaire }: Props) {
  const [fond, setFond] = useState(avecPave ? fondInitial : grouperSaisie(fondInitial));
  const [occupe, setOccupe] = useState(false);
  const [erreur, setErreur] = useState<string | null>(null);
  const soumettre = async (e: Event) => {
    e.preventDefault();
    setOccupe(true);
    setErreur(null);
    try {
      await ouvrir(fond);
    } catch (x) {
      setErreur(messageDe(x));
    } finally {
      setOccupe(false);
    }
  };
  return (
    <form class={avecPave ? 'carte ouverture-caisse avec-pave' : 'carte ouverture-caisse'} onSubmit={(e) => void soumettre(e)}>
      {surTitre && <span class="sur-titre">{surTitre}</span>}
      <h2>{titre}</h2>
      <p>{texte}</p>
      {avecPave ? (
        <>
          <p class="fond-affiche montant" aria-live="polite">
            {formaterQuantite(lireMontant(fond))} <span>F CFA</span>
          </p>
          <div class="pave-chiffres" role="group" aria-label="Fond de caisse">
            {TOUCHES_MONTANT.map((t) => (
              <button type="button" key={t} disabled={occupe} onClick={() => setFond((f) => appuyer(f.replace(/\D/g, ''), t))}>{t}</button>
            ))}
            <button type="button" disabled={occupe} onClick={() => setFond('')}>Effacer</button>
            <button type="button" disabled={occupe} aria-label="Retirer le dernier chiffre" onClick={() => setFond((f) => retirerChiffre(f))}>⌫</button>
          </div>
        </>
      ) : (
        <label>
          Fond de caisse
          <input inputMode="decimal" value={fond} onInput={(e) => setFond(e.currentTarget.value)} onBlur={(e) => setFond(grouperSaisie(e.currentTarget.value))} />
        </label>
      )}
      {erreur && <p class="erreur" role="alert">{erreur}</p>}
      <div class="ouverture-caisse-boutons">
        {secondaire}
        <button type="submit" class="principal" disabled={occupe} aria-busy={occupe}>Ouvrir la caisse</button>
      </div>
    </form>
  );
}
