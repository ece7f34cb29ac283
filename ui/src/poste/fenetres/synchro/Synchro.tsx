// The synchronisation window: the queue's state, the refused sales to settle, the waiting ones and
// the latest that left the queue.

import { useEffect, useState } from 'preact/hooks';
import { ligneAutresEspaces, ligneEtatSynchro, ligneSuiteDeListe } from '../../../regles/synchro/synchro';
import { dateHeureCourte } from '../../../regles/commun/dates';
import type { VenteEnFile } from '../../../regles/vente/vente';
import { Dialogue } from '../../composants/Dialogue';
import { fenetreVisible } from '../../accueil/fenetres';
import { fuseau, montant, prefixeTicket } from '../../racine/contexte';
import { numeroTicket } from '../../../regles/impression/tickets';
import { enLigne } from '../../racine/reseau';
import {
  autresEspaces,
  base,
  enAttente,
  erreurAction,
  historique,
  lireHistorique,
  nombreEnAttente,
  nombreRefusees,
  reessayer,
  refusees,
  retirerVente,
  synchronisation,
  synchroniser,
  ventes,
} from '../../racine/synchro';

export const TEXTE_HORS_LIGNE =
  'Vous pouvez continuer à encaisser. Les tickets portent un numéro provisoire ; le numéro définitif sera attribué au retour du réseau. Le stock n\'est pas vérifié hors ligne : une vente sur un article manquant sera refusée à la synchronisation.';
export const TEXTE_VIDE = 'Une vente encaissée sans réseau apparaît ici jusqu\'à ce que le serveur l\'ait enregistrée.';

const montantVente = (v: VenteEnFile) => montant(v.total);
const quand = (iso: string) => dateHeureCourte(iso, fuseau.value);

function VenteRefusee({ v, surRetirer }: { v: VenteEnFile; surRetirer(): void }) {
  const bloque = synchronisation.value || !enLigne.value;
  return (
    <li class="vente-file">
      <div class="pile">
        <strong>{v.numeroProvisoire}</strong>
        <span class="montant">{montantVente(v)}</span>
        <small class="discret">{quand(v.creeLe)}</small>
        <span class="erreur">{v.motif}</span>
      </div>
      <div class="rangee">
        <button type="button" disabled={bloque} onClick={() => void reessayer(v.reference)}>Réessayer</button>
        <button type="button" onClick={surRetirer}>Retirer…</button>
      </div>
    </li>
  );
}

export function Synchro() {
  const [aRetirer, setARetirer] = useState<VenteEnFile | null>(null);
  const visible = fenetreVisible.value === 'synchro';
  // The history is read when the window is shown and whenever the queue changes.
  useEffect(() => {
    if (visible) void lireHistorique();
  }, [visible, ventes.value]);
  const attente = enAttente.value;
  const refus = refusees.value;
  const autres = ligneAutresEspaces(autresEspaces.value);
  const nAttente = nombreEnAttente.value;
  const nRefus = nombreRefusees.value;
  const suiteRefus = ligneSuiteDeListe(nRefus, refus.length);
  const suiteAttente = ligneSuiteDeListe(nAttente, attente.length);
  const rien = nAttente === 0 && nRefus === 0 && historique.value.length === 0 && !base.value.incident;
  return (
    <div class="fenetre-contenu synchro">
      <header class="pile">
        <h1>Synchronisation</h1>
        <p class="ligne-etat">{ligneEtatSynchro(enLigne.value, nAttente, nRefus)}</p>
      </header>
      <div class="rangee">
        <button
          type="button"
          class="principal"
          disabled={!enLigne.value || synchronisation.value || nAttente === 0}
          onClick={() => void synchroniser()}
        >
          {synchronisation.value ? 'Synchronisation…' : 'Synchroniser maintenant'}
        </button>
      </div>
      {base.value.incident && <p class="alerte" role="alert">{base.value.incident}</p>}
      {!enLigne.value && <p>{TEXTE_HORS_LIGNE}</p>}
      {autres && <p class="discret">{autres}</p>}
      {erreurAction.value && <p class="erreur" role="alert">{erreurAction.value}</p>}
      {refus.length > 0 && (
        <section class="section-reglages">
          <h2>À régulariser</h2>
          <ul class="liste-file">
            {refus.map((v) => <VenteRefusee key={v.reference} v={v} surRetirer={() => setARetirer(v)} />)}
          </ul>
          {suiteRefus && <p class="discret">{suiteRefus}</p>}
        </section>
      )}
      {attente.length > 0 && (
        <section class="section-reglages">
          <h2>En attente du serveur</h2>
          <ul class="liste-file">
            {attente.map((v) => (
              <li key={v.reference} class="vente-file">
                <strong>{v.numeroProvisoire}</strong>
                <span class="montant">{montantVente(v)}</span>
                <small class="discret">{quand(v.creeLe)}</small>
                {v.tentatives > 0 && <small class="discret">{v.tentatives} {v.tentatives > 1 ? 'tentatives' : 'tentative'}</small>}
              </li>
            ))}
          </ul>
          {suiteAttente && <p class="discret">{suiteAttente}</p>}
        </section>
      )}
      {historique.value.length > 0 && (
        <section class="section-reglages">
          <h2>Récemment sorties de la file</h2>
          <ul class="liste-file">
            {historique.value.map((h) => (
              <li key={h.vente.reference} class="vente-file">
                <span>
                  {h.vente.numeroProvisoire} → {h.statut === 'retiree' ? 'Retirée' : numeroTicket(h.numeroDefinitif ?? '', prefixeTicket.value)}
                </span>
                <span class="montant">{montantVente(h.vente)}</span>
                <small class="discret">{quand(h.majLe)}</small>
              </li>
            ))}
          </ul>
        </section>
      )}
      {rien && <p class="discret">{TEXTE_VIDE}</p>}
      {aRetirer && (
        <Dialogue
          titre="Retirer la vente ?"
          confirmer="Retirer définitivement"
          annuler="Garder la vente"
          danger
          surAnnuler={() => setARetirer(null)}
          surConfirmer={() => {
            const v = aRetirer;
            setARetirer(null);
            void retirerVente(v.reference);
          }}
        >
          <p>
            La vente {aRetirer.numeroProvisoire} de {montantVente(aRetirer)} a été encaissée au comptoir mais n'a jamais été enregistrée. La retirer
            l'efface de la file : le stock ne sortira pas et le montant n'apparaîtra dans aucun rapport. À ne faire que si vous avez rendu
            l'argent au client.
          </p>
        </Dialogue>
      )}
    </div>
  );
}
