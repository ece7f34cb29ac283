// The bottom bar: "Accueil" and one tab per open window, each with its close button; then the
// notices' lane and the count of open windows. The lane is the bar's own height: a notice that
// comes or goes moves nothing and covers nothing that takes a touch.

import { useLayoutEffect, useRef } from 'preact/hooks';
import { texteFenetresOuvertes, tuile } from '../../regles/accueil/accueil';
import { PileAvis } from '../composants/Avis';
import { avisAffiches } from '../composants/avis';
import { fenetresOuvertes, fenetreVisible, fermerFenetre, montrerAccueil, ouvrirFenetre } from './fenetres';

export function Onglets() {
  const ouvertes = fenetresOuvertes.value;
  const visible = fenetreVisible.value;
  const fenetres = useRef<HTMLDivElement>(null);
  // Many windows scroll among themselves, never "Accueil" away; the one shown stays in sight, also
  // when notices come and take their room.
  useLayoutEffect(() => {
    const c = fenetres.current;
    if (!c) return;
    const suivre = () => {
      const t = c.querySelector('[aria-current="page"]')?.closest<HTMLElement>('.onglet-groupe');
      if (!t) return;
      if (t.offsetLeft < c.scrollLeft) c.scrollLeft = t.offsetLeft;
      else if (t.offsetLeft + t.offsetWidth > c.scrollLeft + c.clientWidth) c.scrollLeft = t.offsetLeft + t.offsetWidth - c.clientWidth;
    };
    suivre();
    const o = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(suivre);
    o?.observe(c);
    return () => o?.disconnect();
  });
  return (
    <nav class="onglets" aria-label="Fenêtres ouvertes">
      <button type="button" class="onglet onglet-accueil" aria-current={visible === null ? 'page' : undefined} onClick={montrerAccueil}>
        Accueil
      </button>
      <div class="onglets-fenetres" ref={fenetres}>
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
      </div>
      <PileAvis />
      <span class={avisAffiches.value.length > 0 ? 'discret onglets-compte avec-avis' : 'discret onglets-compte'}>{texteFenetresOuvertes(ouvertes.length)}</span>
    </nav>
  );
}
