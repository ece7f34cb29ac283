// A dialog that is filled in rather than answered: its first field takes the focus, Escape and a
// click beside it close it.

import type { ComponentChildren } from 'preact';
import { useEffect, useRef } from 'preact/hooks';
import { useFocusInitial } from './focusInitial';

export function Voile({ titre, fermer, children }: { titre: string; fermer(): void; children: ComponentChildren }) {
  const carte = useRef<HTMLDivElement>(null);
  const fermerCourant = useRef(fermer);
  fermerCourant.current = fermer;
  // The first field takes the focus (a scanner then types into it, not into the counter).
  useFocusInitial(carte, 'input, button');
  useEffect(() => {
    const echap = (e: KeyboardEvent) => e.key === 'Escape' && fermerCourant.current();
    document.addEventListener('keydown', echap);
    return () => document.removeEventListener('keydown', echap);
  }, []);
  return (
    <div class="voile" role="dialog" aria-modal="true" aria-label={titre} onClick={(e) => e.target === e.currentTarget && fermer()}>
      <div ref={carte} class="carte dialogue dialogue-saisie">{children}</div>
    </div>
  );
}
