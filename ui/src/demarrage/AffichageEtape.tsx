// The step display of the opening screen: logo, step text, progress bar and reminder line. Used by
// the opening window and by the till page while it starts.

import { useEffect, useState } from 'preact/hooks';
import { INTERVALLE_RAPPEL_MS, pourcentage, rappel, TEXTES_ETAPES, type Etape } from './etapes';
import { Logo } from '../theme/Logo';

export function AffichageEtape({ etape, version }: { etape: Etape; version?: string | null }) {
  const [ligne, setLigne] = useState<string | null>(null);

  useEffect(() => {
    const debut = Date.now();
    setLigne(null);
    const minuterie = setInterval(() => setLigne(rappel(etape, Date.now() - debut)), INTERVALLE_RAPPEL_MS);
    return () => clearInterval(minuterie);
  }, [etape]);

  const valeur = pourcentage(etape);
  return (
    <section class="ouverture-ecran">
      <Logo />
      <p class="ouverture-sous-titre">Poste de caisse</p>
      <p class="ouverture-etape" data-etape={etape}>
        {etape === 'pret' && <span class="ouverture-coche" aria-hidden="true">✓ </span>}
        {TEXTES_ETAPES[etape]}
        {etape !== 'pret' && <span class="ouverture-points" aria-hidden="true"><span>.</span><span>.</span><span>.</span></span>}
      </p>
      {version && <p class="ouverture-version">Version {version}</p>}
      <div
        class="ouverture-barre"
        role="progressbar"
        aria-label="Ouverture du poste"
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={valeur}
      >
        {/* Ready is full at once: the window may close before a transition from an early step ends. */}
        <div class={etape === 'pret' ? 'ouverture-barre-remplie pleine' : 'ouverture-barre-remplie'} style={{ width: `${valeur}%` }} />
      </div>
      <p class="ouverture-rappel" aria-live="polite">{ligne ?? ''}</p>
    </section>
  );
}
