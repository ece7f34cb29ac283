// The journal window: the session's tickets on the left (search, rows), the chosen ticket's
// receipt on the right with "Réimprimer" and, for the roles allowed, "Annuler ce ticket".

import { useEffect, useRef, useState } from 'preact/hooks';
import { libelleStatut, moyenEtNom, noteTroncature, texteAnnule } from '../../../regles/caisse/journal';
import { heureMinute } from '../../../regles/commun/dates';
import { ChampRecherche } from '../../composants/ChampRecherche';
import { Dialogue } from '../../composants/Dialogue';
import type { TicketJournal } from '../../donnees/journal';
import { VueTicket } from '../../impression/VueTicket';
import { colonnesRouleau } from '../../impression/impression';
import { fenetreVisible } from '../../accueil/fenetres';
import { fuseau as fuseauEspace, montant as m, session } from '../../racine/contexte';
import {
  annulerTicket, chargement, chargerJournal, chercher, choisi, choisirTicket, documentTicket, numeroDuTicket, oublierJournal,
  peutAnnuler, recherche, reimprimer, suivreJournal, ticketChoisi, tickets, totalTickets, visibles,
} from './modele';
import './journal.css';

function DialogueAnnulation({ ticket, fermer }: { ticket: TicketJournal; fermer(): void }) {
  const [motif, setMotif] = useState('');
  const [occupe, setOccupe] = useState(false);
  const champ = useRef<HTMLInputElement>(null);
  useEffect(() => champ.current?.focus(), []);
  const confirmer = async () => {
    setOccupe(true);
    const fait = await annulerTicket(ticket, motif);
    setOccupe(false);
    if (fait) fermer();
  };
  return (
    <Dialogue
      titre={`Annuler le ticket ${numeroDuTicket(ticket)} ?`}
      confirmer="Annuler le ticket"
      annuler="Garder le ticket"
      danger
      occupe={occupe}
      confirmationInactive={motif.trim() === ''}
      surConfirmer={() => void confirmer()}
      surAnnuler={fermer}
    >
      <p>La vente sort du chiffre de la caisse et le stock revient. L'annulation reste visible au contrôle avec son motif.</p>
      <label class="journal-motif">
        Motif de l'annulation
        <input ref={champ} required placeholder="Erreur de saisie, client parti…" value={motif} onInput={(e) => setMotif(e.currentTarget.value)} />
      </label>
    </Dialogue>
  );
}

function Detail() {
  const t = ticketChoisi.value;
  const [annulation, setAnnulation] = useState(false);
  if (!t) return <p class="discret journal-invite">Touchez un ticket pour le voir, le réimprimer ou l'annuler.</p>;
  const colonnes = colonnesRouleau.value;
  return (
    <div class="journal-detail">
      {t.status === 'voided' && <p class="fen-attention journal-annule">{texteAnnule(t.void_reason)}</p>}
      <div class="journal-recu">
        <VueTicket document={documentTicket(t)} colonnes={colonnes} />
      </div>
      <div class="fen-actions fen-actions-fin">
        {peutAnnuler.value && <button type="button" class="danger" onClick={() => setAnnulation(true)}>Annuler ce ticket</button>}
        <button type="button" class="principal" onClick={() => void reimprimer(t)}>Réimprimer</button>
      </div>
      {annulation && <DialogueAnnulation ticket={t} fermer={() => setAnnulation(false)} />}
    </div>
  );
}

function Liste() {
  const c = chargement.value;
  if (c.phase === 'chargement' && tickets.value.length === 0) return <p class="discret">Chargement des tickets…</p>;
  if (c.phase === 'erreur') {
    return (
      <div class="pile">
        <p class="erreur" role="alert">{c.message}</p>
        <div><button type="button" onClick={() => void chargerJournal()}>Actualiser</button></div>
      </div>
    );
  }
  if (tickets.value.length === 0) return <p class="discret">Aucun ticket encaissé sur cette caisse.</p>;
  const liste = visibles.value;
  const fuseau = fuseauEspace.value;
  const tronque = noteTroncature(totalTickets.value, tickets.value.length);
  return (
    <>
      {liste.length === 0 ? (
        <p class="discret">Aucun ticket ne correspond à « {recherche.value.trim()} ».</p>
      ) : (
        <ul class="journal-liste">
          {liste.map((t) => (
            <li key={t.id}>
              <button type="button" class={t.status === 'voided' ? 'journal-ligne journal-ligne-annulee' : 'journal-ligne'} aria-pressed={choisi.value === t.id} onClick={() => choisirTicket(t.id)}>
                <span class="journal-heure montant">{heureMinute(t.sold_at, fuseau)}</span>
                <span class="journal-texte">
                  <strong>{numeroDuTicket(t)}{t.status === 'voided' ? ` · ${libelleStatut(t.status)}` : ''}</strong>
                  <small class="discret">{moyenEtNom(t)}</small>
                </span>
                <span class="montant journal-total">{m(t.total)}</span>
              </button>
            </li>
          ))}
        </ul>
      )}
      {tronque && <p class="discret">{tronque}</p>}
    </>
  );
}

export function Journal() {
  const s = session.value;
  const visible = fenetreVisible.value === 'journal';
  useEffect(() => {
    oublierJournal();
  }, [s?.id]);
  useEffect(() => {
    if (!visible || !s) return;
    void chargerJournal();
    return suivreJournal();
  }, [visible, s?.id]);
  if (!s) {
    return (
      <div class="centre-fenetre">
        <p class="carte">Aucune caisse ouverte : le journal montre les tickets de la caisse en cours.</p>
      </div>
    );
  }
  return (
    <div class="journal">
      <section class="journal-gauche" aria-label="Tickets">
        <div class="journal-outils">
          <ChampRecherche libelle="Rechercher un ticket" indication="N° de ticket, client, article, montant…" valeur={recherche.value} surSaisie={chercher} />
          <button type="button" onClick={() => void chargerJournal()}>Actualiser</button>
        </div>
        <Liste />
      </section>
      <section class="journal-droite" aria-label="Ticket">
        <Detail />
      </section>
    </div>
  );
}
