// One tile of the home screen: its label and its live face, sized by the layout. In the editor,
// touching it shows its choices instead of acting.

import { useEffect, useState } from 'preact/hooks';
import { tailleDe, tuile as tuileDuCatalogue, type Taille } from '../../regles/accueil/accueil';
import { FENETRES } from '../fenetres/registre';
import { disposition, fuseau as fuseauEspace } from '../racine/contexte';
import { toucherTuile } from './actions';
import { basculerTuileChoisie, enPersonnalisation, tuileChoisie } from './personnalisation';

export function dateLongue(d: Date, fuseau: string): string {
  return new Intl.DateTimeFormat('fr-FR', { weekday: 'long', day: 'numeric', month: 'long', year: 'numeric', timeZone: fuseau }).format(d);
}

function heure(d: Date, fuseau: string): string {
  return new Intl.DateTimeFormat('fr-FR', { hour: '2-digit', minute: '2-digit', hourCycle: 'h23', timeZone: fuseau }).format(d);
}

function FaceHorloge() {
  const [maintenant, setMaintenant] = useState(new Date());
  useEffect(() => {
    const m = setInterval(() => setMaintenant(new Date()), 15_000);
    return () => clearInterval(m);
  }, []);
  const fuseau = fuseauEspace.value;
  return (
    <>
      <span class="tuile-grand">{heure(maintenant, fuseau)}</span>
      <span class="tuile-detail">{dateLongue(maintenant, fuseau)}</span>
    </>
  );
}

export const ICONES: Readonly<Record<string, string>> = {
  comptoir: 'M3 6h18v3H3zM5 10h14v9H5z',
  salle: 'M4 10h16v2H4zM6 12v7M18 12v7M9 5h6v5H9z',
  passe: 'M4 6h16v12H4zM4 10h16',
  client: 'M3 4h18v12H3zM9 20h6M12 16v4',
  caisse: 'M4 8h16v11H4zM7 4h10v4H7zM8 12h8',
  journal: 'M6 3h12v18H6zM9 7h6M9 11h6M9 15h4',
  controle: 'M4 19V9M10 19V5M16 19v-7M20 19H3',
  tiroir: 'M3 9h18v10H3zM9 13h6M5 5h14v4H5z',
  produits: 'M4 7l8-4 8 4v10l-8 4-8-4zM4 7l8 4 8-4M12 11v10',
  stock: 'M3 20V10l9-6 9 6v10M8 20v-6h8v6',
  clients: 'M9 11a3 3 0 1 0 0-6 3 3 0 0 0 0 6zM3 20a6 6 0 0 1 12 0M17 11a3 3 0 1 0 0-6M21 20a6 6 0 0 0-4-5.6',
  inventaire: 'M9 4h6v3H9zM6 6h12v15H6zM9 12l2 2 4-4',
  reception: 'M3 7h11v9H3zM14 10h4l3 3v3h-7zM7 19a2 2 0 1 0 0-.1M17 19a2 2 0 1 0 0-.1',
  web: 'M12 3a9 9 0 1 0 0 18 9 9 0 0 0 0-18zM3 12h18M12 3c3 3 3 15 0 18M12 3c-3 3-3 15 0 18',
  synchro: 'M20 12a8 8 0 0 1-14 5M4 12a8 8 0 0 1 14-5M18 3v4h-4M6 21v-4h4',
  imprimante: 'M7 9V3h10v6M5 9h14v8H5zM7 14h10v7H7z',
  reglages: 'M12 9a3 3 0 1 0 0 6 3 3 0 0 0 0-6zM12 2v3M12 19v3M2 12h3M19 12h3M5 5l2 2M17 17l2 2M5 19l2-2M17 7l2-2',
  verrou: 'M6 11h12v10H6zM8 11V7a4 4 0 0 1 8 0v4',
};

function Icone({ id }: { id: string }) {
  const d = ICONES[id];
  if (!d) return null;
  return (
    <svg class="tuile-icone" viewBox="0 0 24 24" width="28" height="28" aria-hidden="true">
      <path d={d} fill="none" stroke="currentColor" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round" />
    </svg>
  );
}

function Face({ id, taille }: { id: string; taille: Taille }) {
  if (id === 'horloge') return <FaceHorloge />;
  if (id === 'verrou' && taille === '1x1') return <span class="tuile-detail">Verrouiller</span>;
  const F = FENETRES[id]?.Face;
  return F ? <F taille={taille} /> : null;
}

export function TuileAccueil({ id, alerte }: { id: string; alerte?: boolean }) {
  const t = tuileDuCatalogue(id);
  if (!t) return null;
  const taille = tailleDe(disposition.value, id) ?? '1x1';
  const edition = enPersonnalisation.value;
  const choisie = edition && tuileChoisie.value === id;
  const inerte = id === 'horloge' && !edition;
  const classes = ['tuile', `tuile-${taille}`, `tuile-id-${id}`];
  if (id === 'comptoir') classes.push('tuile-principale');
  if (alerte) classes.push('tuile-alerte');
  if (choisie) classes.push('tuile-choisie');
  if (edition) classes.push('tuile-edition');
  const toucher = () => {
    if (edition) basculerTuileChoisie(id);
    else toucherTuile(id);
  };
  if (inerte) {
    return (
      <div class={classes.join(' ')} role="group" aria-label={t.libelle}>
        <FaceHorloge />
      </div>
    );
  }
  return (
    <button type="button" class={classes.join(' ')} aria-pressed={edition ? choisie : undefined} onClick={toucher}>
      <span class="tuile-tete">
        <Icone id={id} />
        <span class="tuile-libelle">{taille === '1x1' && id === 'caisse' ? 'Clôture' : t.libelle}</span>
      </span>
      <span class="tuile-face">
        <Face id={id} taille={taille} />
      </span>
    </button>
  );
}
