// The closing window: the Z report on the left, the note, the counted cash and "Clôturer la caisse"
// on the right; after the closing, the closing sheet with its print through the browser.

import { useEffect } from 'preact/hooks';
import { alerteVentesEnAttente, alerteVentesRefusees, FICHE_INDISPONIBLE, lignesRapportZ } from '../../../regles/caisse/caisse';
import { documentFiche } from '../../../regles/caisse/fiche';
import { dateHeureCourte } from '../../../regles/commun/dates';
import { lireMontant } from '../../../regles/commun/montants';
import { Dialogue } from '../../composants/Dialogue';
import { PaveMontant } from '../../composants/PaveMontant';
import { VueTicket } from '../../impression/VueTicket';
import { imprimerParDialogue } from '../../impression/impression';
import { fenetreVisible } from '../../accueil/fenetres';
import { devise, fuseau, montant as m, session } from '../../racine/contexte';
import { enLigne } from '../../racine/reseau';
import { nombreEnAttente, nombreRefusees, rafraichir, synchronisation } from '../../racine/synchro';
import {
  chargerRapport, clotureEnCours, clotureInterdite, cloturer, compteSaisi, confirmation, demanderCloture, ecart, erreurCloture,
  fiche, note, rapport, renoncerCloture, saisirCompte, saisirNote, suivreCaisse, synchroniserPuisRecalculer, terminer,
} from './modele';
import './caisse.css';

const COLONNES_FICHE = 40;

function RapportZ() {
  const r = rapport.value;
  if (r.phase === 'chargement') return <p class="discret">Calcul du rapport…</p>;
  if (r.phase === 'indisponible') {
    return (
      <div class="pile">
        <p>Le rapport de la caisse est indisponible. La clôture reste possible : la base calculera l'attendu.</p>
        <div><button type="button" onClick={() => void chargerRapport()}>Recalculer</button></div>
      </div>
    );
  }
  const lignes = lignesRapportZ(r.rapport);
  return (
    <dl class="rapport-z">
      {lignes.map((l, i) => (
        <div key={l.libelle} class={i === lignes.length - 1 ? 'rapport-z-attendu' : undefined}>
          <dt>{l.libelle}</dt>
          <dd class="montant">{m(l.montant)}</dd>
        </div>
      ))}
    </dl>
  );
}

function AlerteFile() {
  const n = nombreEnAttente.value;
  const attente = alerteVentesEnAttente(n);
  if (attente) {
    const horsLigne = !enLigne.value;
    return (
      <div class="fen-attention caisse-alerte" role="alert">
        <p>{attente}</p>
        <button type="button" disabled={horsLigne || synchronisation.value} aria-busy={synchronisation.value} onClick={() => void synchroniserPuisRecalculer()}>
          {horsLigne ? 'En attente du réseau' : 'Synchroniser'}
        </button>
      </div>
    );
  }
  const refus = alerteVentesRefusees(nombreRefusees.value);
  return refus ? <p class="fen-attention caisse-alerte" role="status">{refus}</p> : null;
}

function Confirmation() {
  const s = session.value;
  if (!s) return null;
  const compte = compteSaisi.value.trim() === '' ? null : lireMontant(compteSaisi.value);
  return (
    <Dialogue
      titre={`Clôturer la caisse ${s.code} ?`}
      confirmer="Clôturer"
      annuler="Revenir"
      occupe={clotureEnCours.value}
      surConfirmer={() => void cloturer()}
      surAnnuler={renoncerCloture}
    >
      <p>
        {compte === null
          ? 'Aucun montant compté : la caisse sera close sans comptage. Plus aucune vente ne pourra y être encaissée.'
          : 'Le montant compté et l\'écart seront figés. Plus aucune vente ne pourra être encaissée sur cette caisse.'}
      </p>
      <p class="montant">{compte === null ? 'Clôture sans comptage.' : `Compté : ${m(compte)}`}</p>
      {erreurCloture.value && <p class="erreur" role="alert">{erreurCloture.value}</p>}
    </Dialogue>
  );
}

function Fiche() {
  const f = fiche.value;
  if (!f) return null;
  const doc = documentFiche(f, devise.value, fuseau.value, COLONNES_FICHE);
  return (
    <div class="fen caisse-fiche">
      <h2>Caisse {f.code} clôturée</h2>
      {!f.chiffres && <p>{FICHE_INDISPONIBLE}</p>}
      <VueTicket document={doc} colonnes={COLONNES_FICHE} />
      <div class="fen-actions fen-actions-fin">
        <button type="button" onClick={() => imprimerParDialogue(doc, 'ticket')}>Imprimer la fiche</button>
        <button type="button" class="principal" onClick={terminer}>Terminer</button>
      </div>
    </div>
  );
}

export function Caisse() {
  const s = session.value;
  const visible = fenetreVisible.value === 'caisse';
  // The report and the queue are read again whenever the window comes to the front or the session changes.
  useEffect(() => {
    if (!visible || !s) return;
    void rafraichir();
    void chargerRapport();
    return suivreCaisse();
  }, [visible, s?.id]);
  if (fiche.value) return <Fiche />;
  if (!s) {
    return (
      <div class="centre-fenetre">
        <p class="carte">Aucune caisse ouverte. Ouvrez-la depuis le Comptoir pour commencer à vendre.</p>
      </div>
    );
  }
  const e = ecart.value;
  return (
    <div class="caisse">
      <section class="fen-section caisse-rapport" aria-label="Rapport Z">
        <header>
          <h2>Caisse {s.code}</h2>
          <p class="discret">Ouverte le {dateHeureCourte(s.openedAt, fuseau.value)}</p>
        </header>
        <RapportZ />
        <AlerteFile />
        <label class="caisse-note">
          Note de clôture (facultatif)
          <textarea rows={2} placeholder="Écart expliqué, incident…" value={note.value} onInput={(x) => saisirNote(x.currentTarget.value)} />
        </label>
      </section>
      <section class="fen-section caisse-comptage" aria-label="Clôture">
        <PaveMontant
          libelle="Espèces comptées dans le tiroir"
          indication="Facultatif"
          saisie={compteSaisi.value}
          surSaisie={saisirCompte}
          devise={devise.value}
        />
        {e && (
          <p class={`caisse-ecart caisse-ecart-${e.ecart === 0 ? 'juste' : e.ecart > 0 ? 'exces' : 'manque'}`} role="status">
            <span>{e.libelle}</span>
            <span class="montant">{m(e.montant)}</span>
          </p>
        )}
        <button type="button" class="principal caisse-cloturer" disabled={clotureInterdite.value} onClick={demanderCloture}>
          Clôturer la caisse
        </button>
      </section>
      {confirmation.value && <Confirmation />}
    </div>
  );
}
