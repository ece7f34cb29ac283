// The bell of the top bar and the notification centre it opens.

import { useEffect, useState } from 'preact/hooks';
import { CENTRE_VIDE, tempsRelatif, texteCloche } from '../../regles/accueil/notifications';
import { ouvrirFenetre } from '../accueil/fenetres';
import { centre, centreOuvert, effacerCentre, nombreNonLues, ouvrirCentre } from './centre';

export function Cloche() {
  const n = nombreNonLues.value;
  const texte = texteCloche(n);
  return (
    <button
      type="button"
      class="cloche"
      aria-label={n > 0 ? `Notifications, ${n} ${n > 1 ? 'non lues' : 'non lue'}` : 'Notifications'}
      title="Notifications"
      onClick={() => ouvrirCentre(!centreOuvert.value)}
    >
      <svg viewBox="0 0 24 24" width="22" height="22" aria-hidden="true"><path fill="currentColor" d="M12 22a2.5 2.5 0 0 0 2.45-2h-4.9A2.5 2.5 0 0 0 12 22Zm7-6V11a7 7 0 0 0-5.5-6.84V3.5a1.5 1.5 0 0 0-3 0v.66A7 7 0 0 0 5 11v5l-2 2v1h18v-1Z" /></svg>
      {texte && <span class="pastille">{texte}</span>}
    </button>
  );
}

export function CentreNotifications() {
  const [maintenant, setMaintenant] = useState(Date.now());
  useEffect(() => {
    const m = setInterval(() => setMaintenant(Date.now()), 30_000);
    return () => clearInterval(m);
  }, []);
  const entrees = centre.value;
  return (
    <div class="voile voile-droite" onClick={(e) => e.target === e.currentTarget && ouvrirCentre(false)}>
      <aside class="panneau" role="dialog" aria-modal="true" aria-label="Notifications">
        <header class="panneau-tete">
          <h2>Notifications</h2>
          <div class="rangee">
            {entrees.length > 0 && <button type="button" onClick={effacerCentre}>Effacer</button>}
            <button type="button" onClick={() => ouvrirCentre(false)}>Fermer</button>
          </div>
        </header>
        {entrees.length === 0 ? (
          <p class="discret">{CENTRE_VIDE}</p>
        ) : (
          <ul class="notifications">
            {entrees.map(({ notification: n, recueLe }) => (
              <li key={n.cle} class={`notification ton-${n.ton}`}>
                <div class="pile">
                  <strong>{n.titre}</strong>
                  {n.detail && <span>{n.detail}</span>}
                  <small class="discret">{tempsRelatif(recueLe, maintenant)}</small>
                </div>
                {n.cible && (
                  <button type="button" onClick={() => { ouvrirCentre(false); ouvrirFenetre(n.cible!, n.produit); }}>Voir</button>
                )}
              </li>
            ))}
          </ul>
        )}
      </aside>
    </div>
  );
}
