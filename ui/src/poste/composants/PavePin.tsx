// The PIN pad: keys 1 to 9, erase, 0; six dots, the first four marked as required. The physical
// keyboard works too. Input is ignored while a check runs.

import { useLayoutEffect, useRef } from 'preact/hooks';
import { ajouterChiffre, effacerChiffre, PIN_MAX, PIN_MIN, pinComplet, toucheClavier } from './pave';

interface Props {
  saisie: string;
  surSaisie(saisie: string): void;
  surValider(pin: string): void;
  occupe: boolean;
  libelleValider: string;
}

export function PavePin({ saisie, surSaisie, surValider, occupe, libelleValider }: Props) {
  // Keys may arrive faster than renders: the handler works on the latest input, not a render's copy.
  const courant = useRef({ saisie, surSaisie, surValider, occupe });
  courant.current = { saisie, surSaisie, surValider, occupe };

  // Installed as soon as the pad is on screen, so the first key is never lost.
  useLayoutEffect(() => {
    const surTouche = (e: KeyboardEvent) => {
      const t = toucheClavier(e.key);
      const c = courant.current;
      if (!t || c.occupe) return;
      if (e.target instanceof HTMLInputElement) return;
      e.preventDefault();
      if (t.type === 'valider') {
        if (pinComplet(c.saisie)) c.surValider(c.saisie);
        return;
      }
      c.saisie = t.type === 'chiffre' ? ajouterChiffre(c.saisie, t.chiffre) : effacerChiffre(c.saisie);
      c.surSaisie(c.saisie);
    };
    window.addEventListener('keydown', surTouche);
    return () => window.removeEventListener('keydown', surTouche);
  }, []);

  const touche = (c: string) => (
    <button type="button" class="pave-touche" disabled={occupe} onClick={() => surSaisie(ajouterChiffre(saisie, c))}>
      {c}
    </button>
  );

  return (
    <div class="pave">
      <div class="pave-points" aria-label={`${saisie.length} chiffres saisis`}>
        {Array.from({ length: PIN_MAX }, (_, i) => (
          <span class={`pave-point${i < saisie.length ? ' plein' : ''}${i < PIN_MIN ? ' requis' : ''}`} />
        ))}
      </div>
      <div class="pave-grille">
        {['1', '2', '3', '4', '5', '6', '7', '8', '9'].map(touche)}
        <button type="button" class="pave-touche" disabled={occupe} aria-label="Effacer un chiffre" title="Effacer un chiffre" onClick={() => surSaisie(effacerChiffre(saisie))}>
          ⌫
        </button>
        {touche('0')}
      </div>
      <button type="button" class="principal" disabled={occupe || !pinComplet(saisie)} onClick={() => surValider(saisie)}>
        {libelleValider}
      </button>
    </div>
  );
}
