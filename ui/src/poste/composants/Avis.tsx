// The notices, side by side in a lane of their own: the screen places it where it covers no work.

import { avisAffiches, fermer } from './avis';

export function PileAvis() {
  return (
    <div class="pile-avis" aria-live="polite">
      {avisAffiches.value.map((a) => (
        <div key={a.id} class={`avis avis-${a.ton}`} role={a.ton === 'erreur' ? 'alert' : 'status'}>
          <div class="avis-texte">
            <strong>{a.titre}</strong>
            {a.detail && <span>{a.detail}</span>}
          </div>
          {a.action && a.faire && (
            <button type="button" onClick={() => { a.faire?.(); fermer(a.id); }}>{a.action}</button>
          )}
          <button type="button" class="avis-fermer" aria-label="Fermer l'avis" title="Fermer l'avis" onClick={() => fermer(a.id)}>×</button>
        </div>
      ))}
    </div>
  );
}
