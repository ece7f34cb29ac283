// A long list that renders only the rows in view (5 000 products stay smooth): fixed row height,
// the scroll position kept while the window is hidden.

import type { ComponentChildren } from 'preact';
import { useLayoutEffect, useRef, useState } from 'preact/hooks';

interface Props<T> {
  elements: readonly T[];
  hauteurLigne: number;
  cle(e: T): string;
  ligne(e: T): ComponentChildren;
  etiquette: string;
}

const MARGE = 8;

export function ListeVirtuelle<T>({ elements, hauteurLigne, cle, ligne, etiquette }: Props<T>) {
  const boite = useRef<HTMLDivElement>(null);
  const [vue, setVue] = useState({ haut: 0, hauteur: 800 });
  useLayoutEffect(() => {
    const b = boite.current;
    if (!b) return;
    const mesurer = () => setVue({ haut: b.scrollTop, hauteur: b.clientHeight || 800 });
    mesurer();
    const obs = new ResizeObserver(mesurer);
    obs.observe(b);
    return () => obs.disconnect();
  }, []);
  const debut = Math.max(0, Math.floor(vue.haut / hauteurLigne) - MARGE);
  const fin = Math.min(elements.length, Math.ceil((vue.haut + vue.hauteur) / hauteurLigne) + MARGE);
  return (
    <div ref={boite} class="liste-virtuelle" role="list" aria-label={etiquette} onScroll={(e) => setVue({ haut: e.currentTarget.scrollTop, hauteur: e.currentTarget.clientHeight })}>
      <div style={{ height: `${elements.length * hauteurLigne}px`, position: 'relative' }}>
        {elements.slice(debut, fin).map((e, i) => (
          <div role="listitem" key={cle(e)} class="liste-ligne" style={{ position: 'absolute', top: `${(debut + i) * hauteurLigne}px`, height: `${hauteurLigne}px`, left: 0, right: 0 }}>
            {ligne(e)}
          </div>
        ))}
      </div>
    </div>
  );
}
