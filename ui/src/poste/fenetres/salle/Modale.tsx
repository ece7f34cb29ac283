// The frame of the bill's dialogs: a veil that closes on Escape or a touch outside, its title, the
// first field focused.

import { useEffect, useRef } from 'preact/hooks';
import type { ComponentChildren } from 'preact';
import { useFocusInitial } from '../../composants/focusInitial';
import { fermerDialogue } from './modele';

export const fermer = fermerDialogue;

export function Modale({ titre, children, large }: { titre: string; children: ComponentChildren; large?: boolean }) {
  const carte = useRef<HTMLDivElement>(null);
  useFocusInitial(carte, 'input, textarea, button');
  useEffect(() => {
    const echap = (e: KeyboardEvent) => e.key === 'Escape' && fermer();
    document.addEventListener('keydown', echap);
    return () => document.removeEventListener('keydown', echap);
  }, []);
  return (
    <div class="voile" role="dialog" aria-modal="true" aria-label={titre} onClick={(e) => e.target === e.currentTarget && fermer()}>
      <div ref={carte} class={large ? 'carte dialogue salle-dialogue large' : 'carte dialogue salle-dialogue'}>
        <h2>{titre}</h2>
        {children}
      </div>
    </div>
  );
}
