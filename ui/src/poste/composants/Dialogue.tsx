// A modal question with its two answers; the confirming one may be destructive (red).

import type { ComponentChildren } from 'preact';

export interface ProprietesDialogue {
  titre: string;
  children?: ComponentChildren;
  confirmer: string;
  annuler: string;
  danger?: boolean;
  occupe?: boolean;
  surConfirmer(): void;
  surAnnuler(): void;
}

export function Dialogue(p: ProprietesDialogue) {
  return (
    <div class="voile" role="dialog" aria-modal="true" aria-label={p.titre} onClick={(e) => e.target === e.currentTarget && p.surAnnuler()}>
      <div class="carte dialogue">
        <h2>{p.titre}</h2>
        {p.children}
        <div class="dialogue-boutons">
          <button type="button" onClick={p.surAnnuler} disabled={p.occupe}>{p.annuler}</button>
          <button type="button" class={p.danger ? 'danger' : 'principal'} onClick={p.surConfirmer} disabled={p.occupe}>{p.confirmer}</button>
        </div>
      </div>
    </div>
  );
}
