// The home screen: tiles grouped by family in family order, and the layout editor.

import { Fragment } from 'preact';
import { useEffect, useRef } from 'preact/hooks';

import { FAMILLES, noteTuilesFermees, synchroEnAlerte, tailleDe, tuile, tuilesParFamille } from '../../regles/accueil/accueil';
import { nombreRefusees } from '../racine/synchro';
import { FENETRES } from '../fenetres/registre';
import { contexteLu, disposition, fuseau, reglagesEspace } from '../racine/contexte';
import { espaceCourant } from '../racine/etat';
import { enLigne } from '../racine/reseau';
import { tuileDisponible, tuilesFermees } from './disponibilite';
import {
  avancerTuile,
  dispositionDOrigine,
  enPersonnalisation,
  masquer,
  montrer,
  personnaliser,
  reculerTuile,
  tailleTuile,
  tuileChoisie,
} from './personnalisation';
import { dateLongue, TuileAccueil } from './Tuiles';
import { BanniereMiseEnService } from '../ouverture/MiseEnService';

function disponibleIci(id: string): boolean {
  const espace = espaceCourant.value;
  return !!espace && tuileDisponible(id, espace, reglagesEspace.value, (t) => t in FENETRES);
}

function ChoixTuile({ id }: { id: string }) {
  const bloc = useRef<HTMLDivElement>(null);
  // Under a tile low on the screen the controls would open out of sight.
  useEffect(() => bloc.current?.scrollIntoView({ block: 'nearest' }), [id]);
  const t = tuile(id);
  if (!t) return null;
  const actuelle = tailleDe(disposition.value, id);
  return (
    <div ref={bloc} class="choix-tuile" role="group" aria-label={t.libelle}>
      <strong>{t.libelle}</strong>
      {t.tailles.length > 1 &&
        t.tailles.map((taille) => (
          <button type="button" key={taille} aria-pressed={taille === actuelle} onClick={() => tailleTuile(id, taille)}>
            Taille {taille}
          </button>
        ))}
      <button type="button" onClick={() => reculerTuile(id)}>Reculer la tuile</button>
      <button type="button" onClick={() => avancerTuile(id)}>Avancer la tuile</button>
      <button type="button" onClick={() => masquer(id)}>Masquer la tuile</button>
    </div>
  );
}

function Editeur() {
  const d = disposition.value;
  const masquees = d.masquees.filter(disponibleIci);
  const note = noteTuilesFermees(tuilesFermees(reglagesEspace.value));
  return (
    <section class="editeur" aria-labelledby="editeur-titre">
      <div class="editeur-tete">
        <div class="pile">
          <h2 id="editeur-titre">Personnaliser l'accueil</h2>
          <p class="discret">Touchez une tuile pour changer sa taille, la déplacer ou la masquer. La disposition vous suit sur tous les postes.</p>
        </div>
        <div class="rangee">
          <button type="button" onClick={dispositionDOrigine}>Disposition d'origine</button>
          <button type="button" class="principal" onClick={() => personnaliser(false)}>Terminer</button>
        </div>
      </div>
      <div class="tuiles-masquees">
        <h3>Tuiles masquées</h3>
        {masquees.length === 0 ? (
          <p class="discret">Aucune. Une tuile masquée reste disponible ici.</p>
        ) : (
          <div class="rangee">
            {masquees.map((id) => (
              <button type="button" key={id} onClick={() => montrer(id)}>{tuile(id)?.libelle}</button>
            ))}
          </div>
        )}
      </div>
      {note && <p class="note">{note}</p>}
    </section>
  );
}

export function Accueil() {
  const familles = tuilesParFamille(disposition.value, disponibleIci);
  const alerteSynchro = synchroEnAlerte(enLigne.value, nombreRefusees.value);
  return (
    <div class="accueil">
      <header class="accueil-tete">
        <div class="pile">
          <h1>Accueil</h1>
          <span class="discret">{dateLongue(new Date(), fuseau.value)}</span>
        </div>
        {!enPersonnalisation.value && (
          <button type="button" onClick={() => personnaliser(true)}>Personnaliser</button>
        )}
      </header>
      {!enPersonnalisation.value && <BanniereMiseEnService />}
      {enPersonnalisation.value && <Editeur />}
      {contexteLu.value && familles.map((f) => (
        <section class="famille" key={f.famille} aria-label={f.libelle}>
          <h2>{FAMILLES.find((x) => x.id === f.famille)?.libelle}</h2>
          <div class="grille">
            {/* The chosen tile's controls take the row under it: the tile stays where it is, in sight. */}
            {f.tuiles.map((t) => (
              <Fragment key={t.id}>
                <TuileAccueil id={t.id} alerte={t.id === 'synchro' && alerteSynchro} />
                {enPersonnalisation.value && tuileChoisie.value === t.id && <ChoixTuile id={t.id} />}
              </Fragment>
            ))}
          </div>
        </section>
      ))}
    </div>
  );
}
